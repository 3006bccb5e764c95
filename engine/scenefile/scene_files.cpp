/*
 * Finds scene and prefab files by name, expands each into a template and creates world objects
 * from it. The public methods work through a shared Impl that caches parsed files and expanded
 * templates, judging both by the files' stamps. Template asks Document for the requested file and
 * hands Build a callback to the same Document for prefabs, so scenes sharing an unchanged prefab
 * also share its parsed form. Problems travel as exceptions inside Impl and come out as a log line
 * with an empty result, or as returned text from the validating methods.
 */
#include "engine/scenefile/scene_files.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/asset_file.h"
#include "engine/log/log.h"
#include "engine/scenefile/scene_parser.h"
#include "engine/scenefile/scene_template.h"

namespace torvane::engine {

namespace fs = std::filesystem;
using Kind = SceneDocument::Kind;

namespace {

struct Stamp {
  fs::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};

// Scene and prefab files share the scene parser's limit.
constexpr AssetKind kSceneKind{asset_kinds::Scene.name, SceneParser::kMaxBytes};

// Gives nothing when the path is not a regular file or a query fails, for example when the file
// vanishes between the calls. Such a result never equals a recorded stamp, so a deleted file makes
// its templates stale.
std::optional<Stamp> StampOf(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  Stamp s;
  s.time = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  s.size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  return s;
}

bool ValidName(const std::string& n) {
  return !n.empty() && n.find_first_of("/\\") == std::string::npos && n != "." && n != "..";
}

const char* Folder(Kind k) { return k == Kind::Scene ? "scenes" : "prefabs"; }
const char* Suffix(Kind k) { return k == Kind::Scene ? ".scene.json" : ".prefab.json"; }

}  // namespace

struct SceneFiles::Impl {
  fs::path assets;
  std::string shown;  // how messages name the assets folder

  struct CachedDoc {
    Stamp stamp;
    std::shared_ptr<const SceneDocument> doc;
  };
  // Lists the requested file itself and the prefab files read for it, with the stamps they had
  // during the build; a change to one of them makes the template stale.
  struct CachedTemplate {
    std::shared_ptr<const SceneTemplate> tmpl;
    std::vector<std::pair<fs::path, Stamp>> files;
  };
  std::unordered_map<std::string, CachedDoc> docs;
  std::map<std::pair<Kind, std::string>, CachedTemplate> templates;
  std::vector<std::pair<fs::path, Stamp>>* recording = nullptr;  // files read by the build under way

  fs::path FileOf(Kind k, const std::string& name) const { return assets / Folder(k) / (name + Suffix(k)); }
  std::string Display(Kind k, const std::string& name) const {
    return fmt::format("{}/{}/{}{}", shown, Folder(k), name, Suffix(k));
  }

  /// The parsed file; null when it does not exist. Throws SceneFileError when it is broken.
  std::shared_ptr<const SceneDocument> Document(Kind k, const std::string& name) {
    if (!ValidName(name))
      throw SceneFileError(fmt::format("{}/{}: invalid {} name \"{}\" (a file name under {}/, without a path)", shown,
                                       Folder(k), k == Kind::Scene ? "scene" : "prefab", name, Folder(k)));
    const fs::path path = FileOf(k, name);
    // Taken before the read. If the file changes in between, newer text is kept under the older
    // stamp and the next call parses again, instead of old text passing as current.
    const auto stamp = StampOf(path);
    if (!stamp) {
      // Missing is "not found" to the caller; a FIFO or a device in its place is a broken file.
      auto refused = AssetFileRefusal(path, kSceneKind);
      if (!refused || *refused == "file not found") return nullptr;
      throw SceneFileError(fmt::format("{}: {}", Display(k, name), *refused));
    }
    // Recorded on a cache hit too, because the template depends on the file whether or not it is
    // parsed now.
    if (recording) recording->emplace_back(path, *stamp);
    auto& slot = docs[path.string()];
    if (slot.doc && slot.stamp == *stamp) return slot.doc;
    std::string error;
    const auto text = ReadAssetFile(path, kSceneKind, error);
    if (!text) throw SceneFileError(fmt::format("{}: {}", Display(k, name), error));
    // The slot changes only after Parse returns, so after a failure it still holds the earlier
    // stamp, or no document, and the next call tries again.
    slot.doc = std::make_shared<const SceneDocument>(SceneParser::Parse(*text, k, name, Display(k, name)));
    slot.stamp = *stamp;
    return slot.doc;
  }

  /// The expanded file, from the cache while none of its files changed. Throws SceneFileError.
  std::shared_ptr<const SceneTemplate> Template(Kind k, const std::string& name) {
    const auto key = std::make_pair(k, name);
    if (auto it = templates.find(key); it != templates.end()) {
      const bool fresh = std::all_of(it->second.files.begin(), it->second.files.end(),
                                     [](const auto& f) { return StampOf(f.first) == f.second; });
      if (fresh) return it->second.tmpl;
      // Dropped before the rebuild, so a build that throws leaves no outdated template behind.
      // Failures are not cached.
      templates.erase(it);
    }
    std::vector<std::pair<fs::path, Stamp>> files;
    recording = &files;
    // Clears the pointer on exceptions as well; otherwise a later Document call would append to a
    // dead local. Being declared after files, it is destroyed first.
    struct StopRecording {
      Impl& self;
      ~StopRecording() { self.recording = nullptr; }
    } stop{*this};
    auto doc = Document(k, name);
    if (!doc) throw SceneFileError(fmt::format("{}: file not found", Display(k, name)));
    auto tmpl = SceneTemplate::Build(doc, [this](const std::string& prefab) { return Document(Kind::Prefab, prefab); });
    templates[key] = {tmpl, std::move(files)};
    return tmpl;
  }

  /// The problem with the file, or nothing.
  std::optional<std::string> Check(Kind k, const std::string& name) {
    try {
      // The result is dropped, but a passing check leaves the template cached for a later load.
      Template(k, name);
    } catch (const SceneFileError& e) {
      return std::string(e.what());
    } catch (const std::exception& e) {  // a broken file must never take the game down
      return fmt::format("{}: {}", Display(k, name), e.what());
    }
    return std::nullopt;
  }

  std::shared_ptr<const SceneTemplate> TemplateOrLog(Kind k, const std::string& name) {
    try {
      return Template(k, name);
    } catch (const SceneFileError& e) {
      Log::Error(e.what());
    } catch (const std::exception& e) {
      Log::Errorf("{}: {}", Display(k, name), e.what());
    }
    return nullptr;
  }
};

SceneFiles::SceneFiles(fs::path assetsDir) : impl_(std::make_shared<Impl>()) {
  impl_->assets = std::move(assetsDir);
  // A trailing slash makes filename() empty: "game/assets/" is cut to "game/assets" and shown as
  // "assets". A bare "/" has no last name and is shown whole.
  fs::path normal = impl_->assets.lexically_normal();
  if (normal.filename().empty()) normal = normal.parent_path();
  impl_->shown = normal.filename().string();
  if (impl_->shown.empty()) impl_->shown = normal.string();
}

SceneFiles::~SceneFiles() = default;

SceneSource SceneFiles::Source() {
  // Captures the Impl pointer and not this, so the caches live as long as the source. Files are
  // checked when the source is called; the creator it returns keeps that template even if they
  // change afterwards.
  return [impl = impl_](const std::string& name) -> SceneCreator {
    auto tmpl = impl->TemplateOrLog(Kind::Scene, name);
    if (!tmpl) return {};
    return [tmpl] { tmpl->Create(); };
  };
}

bool SceneFiles::LoadInto(const std::string& sceneName) {
  auto tmpl = impl_->TemplateOrLog(Kind::Scene, sceneName);
  if (!tmpl) return false;
  tmpl->Create();
  return true;
}

GameObject* SceneFiles::InstantiatePrefab(const std::string& prefabName, Transform* parent) {
  auto tmpl = impl_->TemplateOrLog(Kind::Prefab, prefabName);
  if (!tmpl) return nullptr;
  // A prefab document holds exactly one top-level object, and the first entry of the result is
  // handed back for it.
  return tmpl->Create(parent).front();
}

std::optional<std::string> SceneFiles::Validate(const std::string& sceneName) { return impl_->Check(Kind::Scene, sceneName); }

std::optional<std::string> SceneFiles::ValidatePrefab(const std::string& prefabName) {
  return impl_->Check(Kind::Prefab, prefabName);
}

std::vector<std::string> SceneFiles::ValidateAll() {
  std::vector<std::string> problems;
  for (Kind k : {Kind::Scene, Kind::Prefab}) {
    const fs::path dir = impl_->assets / Folder(k);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<std::string> names;
    const std::string suffix = Suffix(k);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      // The strict size test skips a file called just ".scene.json", whose name would be empty;
      // "menu.scene.json" gives "menu".
      if (file.size() > suffix.size() && file.ends_with(suffix)) names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    if (ec) problems.push_back(fmt::format("{}/{}: cannot list the folder: {}", impl_->shown, Folder(k), ec.message()));
    // Directory order is unspecified; sorting keeps the messages in the same order from run to
    // run.
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
      if (auto problem = impl_->Check(k, n)) problems.push_back(*problem);
  }
  return problems;
}

fs::path SceneFiles::ScenePath(const std::string& sceneName) const { return impl_->FileOf(Kind::Scene, sceneName); }
fs::path SceneFiles::PrefabPath(const std::string& prefabName) const { return impl_->FileOf(Kind::Prefab, prefabName); }

}  // namespace torvane::engine
