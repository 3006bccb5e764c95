/*
 * Holds the process-wide list of tag names and answers lookups against it. The list is filled by
 * Load, by Set, or by the first lookup through Loaded, and each of these ends in Replace, which
 * rebuilds the visible names. Tags carry only string views, so the text behind them stays in
 * storage, which grows but is never trimmed when the list is replaced.
 */
#include "engine/scene/project_tags.h"

#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/asset_file.h"
#include "engine/core/asset_folder.h"
#include "engine/log/log.h"

namespace torvane::engine {
namespace {

constexpr std::size_t kMaxTagLength = 256;

// Project data read once, like the type registry: names live as long as the process, so tags
// made from them never dangle.
struct List {
  std::mutex mutex;
  bool loaded = false;
  // A deque, because emplace_back leaves existing elements where they are; in a vector, growth
  // would move short strings and leave the views in names dangling.
  std::deque<std::string> storage;
  std::vector<std::string_view> names;
};

List& TheList() {
  static List list;
  return list;
}

void Replace(List& l, std::vector<std::string> names) {
  l.names.clear();
  for (auto& n : names) {
    // The engine's own two tags are added by the lookups themselves, so listing them here would
    // show them twice.
    if (n.empty() || n == "Untagged" || n == "MainCamera") continue;
    bool seen = false;
    for (const auto& existing : l.storage)
      if (existing == n) {
        l.names.push_back(existing);
        seen = true;
        break;
      }
    if (!seen) l.names.push_back(l.storage.emplace_back(std::move(n)));
  }
  // Set after a failed load too, since that path also ends here; later lookups do not retry the
  // file.
  l.loaded = true;
}

// The caller must hold l.mutex, which is not recursive.
bool LoadLocked(List& l, const std::filesystem::path& file) {
  std::string error;
  const auto text = ReadAssetFile(file, asset_kinds::TagList, error);
  if (!text) {
    Log::Errorf("{}: cannot read the project's tag list: {}; only Untagged and MainCamera exist", file.string(), error);
    Replace(l, {});
    return false;
  }
  // With exceptions turned off, malformed text yields a discarded value, which the next check
  // catches.
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("tags") || !j["tags"].is_array()) {
    Log::Errorf("{}: expected {{ \"tags\": [ names ] }}; only Untagged and MainCamera exist", file.string());
    Replace(l, {});
    return false;
  }
  std::vector<std::string> names;
  for (const auto& n : j["tags"]) {
    if (!n.is_string() || n.get<std::string>().size() > kMaxTagLength) {
      Log::Errorf("{}: a tag name must be a string of at most {} characters, got {}; skipped", file.string(),
                  kMaxTagLength, n.dump().substr(0, kMaxTagLength));
      continue;
    }
    names.push_back(n.get<std::string>());
  }
  Replace(l, std::move(names));
  return true;
}

List& Loaded() {
  List& l = TheList();
  std::lock_guard lock(l.mutex);
  if (!l.loaded) LoadLocked(l, AssetFolder::Root() / "settings" / "tags.json");
  return l;
}

}  // namespace

std::string_view TagName(Tag tag) { return tag.name(); }

std::optional<Tag> TagFromName(std::string_view name) {
  // The engine's own tags are matched first, so finding them never triggers a file read.
  if (name == Tag::Untagged.name()) return Tag::Untagged;
  if (name == Tag::MainCamera.name()) return Tag::MainCamera;
  for (std::string_view n : Loaded().names)
    if (n == name) return Tag(n);
  return std::nullopt;
}

std::vector<std::string_view> AllTagNames() {
  std::vector<std::string_view> all{Tag::Untagged.name(), Tag::MainCamera.name()};
  for (std::string_view n : Loaded().names) all.push_back(n);
  return all;
}

bool ProjectTags::Load(const std::filesystem::path& file) {
  List& l = TheList();
  std::lock_guard lock(l.mutex);
  return LoadLocked(l, file);
}

void ProjectTags::Set(std::vector<std::string> names) {
  List& l = TheList();
  std::lock_guard lock(l.mutex);
  Replace(l, std::move(names));
}

}  // namespace torvane::engine
