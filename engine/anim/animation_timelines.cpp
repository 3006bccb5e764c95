/*
 * Keeps animation timelines by name, filled from code, from files loaded on request and from files
 * read when a name is first looked up. A file's text goes through Parse, which checks it and
 * builds a timeline, and then through Register, which sorts the events and stores the result as a
 * shared constant. Lookups try the stored timelines before the folder, so a registered timeline
 * hides a file of the same name. Nothing locks the store, so calls must not overlap on several
 * threads.
 */
#include "engine/anim/animation_timelines.h"

#include <algorithm>
#include <map>
#include <set>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/asset_file.h"
#include "engine/core/asset_folder.h"
#include "engine/log/log.h"

namespace torvane::engine {
namespace {

using Json = nlohmann::json;
constexpr std::string_view kSuffix = ".anim.json";
constexpr std::size_t kMaxNameLength = 256;

struct Registry {
  // Shared and constant: whoever holds a timeline keeps it unchanged after it is replaced or
  // erased here.
  std::map<std::string, std::shared_ptr<const AnimationTimeline>, std::less<>> timelines;
  std::filesystem::path dir;  // empty: the assets folder's animations
  // What was read on demand, and from where: another folder's files must not answer for this one's.
  std::set<std::string, std::less<>> readOnDemand;
  std::filesystem::path readFrom;
};

// The store without the folder check. Folder() has to use this one, because R() calls Folder() and
// the two would otherwise recurse without end.
Registry& Raw() {
  static Registry r;
  return r;
}

std::filesystem::path Folder() {
  const Registry& r = Raw();
  return r.dir.empty() ? AssetFolder::Root() / "animations" : r.dir;
}

// The store, once what was read on demand is known to fit the current folder. Example: "Open" was
// read from one folder and SetDirectory names another; the next call here sees the difference,
// erases "Open" and notes the new folder, so Find then looks for the file there. Timelines that
// came only through direct Register, LoadFile or LoadDirectory calls are not listed in
// readOnDemand and stay.
Registry& R() {
  Registry& r = Raw();
  if (auto folder = Folder(); folder != r.readFrom) {
    for (const auto& name : r.readOnDemand) r.timelines.erase(name);
    r.readOnDemand.clear();
    r.readFrom = std::move(folder);
  }
  return r;
}

// The JSON spelling decides the kind: 3 becomes an integer and 3.0 a double, which an integer
// operation refuses when the event fires. Lists and objects return false and leave out as it was.
bool ReadArgument(const Json& j, Value& out) {
  if (j.is_null()) out = Value{};
  else if (j.is_boolean()) out = Value(j.get<bool>());
  else if (j.is_number_integer()) out = Value(j.get<std::int64_t>());
  else if (j.is_number_float()) out = Value(j.get<double>());
  else if (j.is_string()) out = Value(j.get<std::string>());
  else return false;
  return true;
}

std::filesystem::path FileFor(std::string_view name) { return Folder() / (std::string(name) + std::string(kSuffix)); }

}  // namespace

// Each value's type is checked before get(), which throws on a mismatch. The length is read before
// the events because their times are checked against it. out is written only after the whole text
// has passed, so a failure leaves the caller's timeline as it was.
bool AnimationTimelines::Parse(std::string_view text, std::string name, AnimationTimeline& out, std::string& error) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "the top level must be an object";
    return false;
  }
  AnimationTimeline t;
  t.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::move(name);
  // The comparisons are negated as a whole, so a value for which they are all false, such as NaN,
  // would be refused too.
  if (!j.contains("length") || !j["length"].is_number() || !(j["length"].get<double>() >= 0) ||
      !(j["length"].get<double>() <= AnimationTimeline::kMaxLength)) {
    error = fmt::format("\"length\" must be a number of seconds from 0 to {}", AnimationTimeline::kMaxLength);
    return false;
  }
  t.length = j["length"].get<double>();
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) {
      error = "\"loop\" must be true or false";
      return false;
    }
    t.loop = j["loop"].get<bool>();
  }
  // A looping length of 0 passes, because Animator::Advance ends such a timeline instead of
  // wrapping it; 0.005 is refused.
  if (t.loop && t.length > 0 && t.length < AnimationTimeline::kMinLoop) {
    error = fmt::format("a looping timeline lasts at least {} s, not {}", AnimationTimeline::kMinLoop, t.length);
    return false;
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) {
      error = "\"events\" must be a list";
      return false;
    }
    if (j["events"].size() > AnimationTimeline::kMaxEvents) {
      error = fmt::format("{} events, more than the {} a timeline may hold", j["events"].size(), AnimationTimeline::kMaxEvents);
      return false;
    }
    for (std::size_t i = 0; i < j["events"].size(); ++i) {
      const Json& e = j["events"][i];
      const std::string where = "event " + std::to_string(i);
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number()) {
        error = where + ": needs a number \"time\"";
        return false;
      }
      AnimationEvent ev;
      ev.time = e["time"].get<double>();
      if (!(ev.time >= 0 && ev.time <= t.length)) {
        error = where + ": time " + std::to_string(ev.time) + " lies outside 0.." + std::to_string(t.length);
        return false;
      }
      if (!e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty() ||
          e["function"].get<std::string>().size() > kMaxNameLength) {
        error = where + fmt::format(": needs a \"function\" name of at most {} characters", kMaxNameLength);
        return false;
      }
      ev.function = e["function"].get<std::string>();
      if (e.contains("argument") && !ReadArgument(e["argument"], ev.argument)) {
        error = where + ": \"argument\" must be an integer, a number, true/false or a string";
        return false;
      }
      t.events.push_back(std::move(ev));
    }
  }
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) {
      error = "\"transitions\" must be a list";
      return false;
    }
    if (j["transitions"].size() > AnimationTimeline::kMaxTransitions) {
      error = fmt::format("{} transitions, more than the {} a timeline may hold", j["transitions"].size(),
                          AnimationTimeline::kMaxTransitions);
      return false;
    }
    for (std::size_t i = 0; i < j["transitions"].size(); ++i) {
      const Json& e = j["transitions"][i];
      const std::string where = "transition " + std::to_string(i);
      if (!e.is_object() || !e.contains("to") || !e["to"].is_string() || e["to"].get<std::string>().empty()) {
        error = where + ": needs a \"to\" timeline name";
        return false;
      }
      AnimationTransition tr;
      tr.to = e["to"].get<std::string>();
      int conditions = 0;
      if (e.contains("trigger")) {
        if (!e["trigger"].is_string()) {
          error = where + ": \"trigger\" must be a string";
          return false;
        }
        tr.trigger = e["trigger"].get<std::string>();
        ++conditions;
      }
      if (e.contains("bool")) {
        if (!e["bool"].is_string() || (e.contains("value") && !e["value"].is_boolean())) {
          error = where + ": \"bool\" must be a parameter name and \"value\" true or false";
          return false;
        }
        tr.boolName = e["bool"].get<std::string>();
        tr.boolValue = e.value("value", true);
        ++conditions;
      }
      if (e.contains("atEnd")) {
        if (!e["atEnd"].is_boolean()) {
          error = where + ": \"atEnd\" must be true or false";
          return false;
        }
        tr.atEnd = e["atEnd"].get<bool>();
        // A false "atEnd" counts as not given: beside a "trigger" it leaves one condition and
        // passes, alone it leaves none and fails.
        conditions += tr.atEnd ? 1 : 0;
      }
      if (conditions != 1) {
        error = where + ": give exactly one of \"trigger\", \"bool\" or \"atEnd\"";
        return false;
      }
      t.transitions.push_back(std::move(tr));
    }
  }
  out = std::move(t);
  return true;
}

bool AnimationTimelines::Register(AnimationTimeline timeline) {
  if (timeline.name.empty()) {
    Log::Error("animation timeline not registered: it has no name");
    return false;
  }
  // Animator finds due events by binary search, which needs this order. The sort is stable, so
  // events at the same time keep the order they were listed in.
  std::stable_sort(timeline.events.begin(), timeline.events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // Copied before the move: an assignment evaluates its right side first, so timeline.name would
  // already be moved from when used as the key.
  std::string name = timeline.name;
  R().timelines[name] = std::make_shared<const AnimationTimeline>(std::move(timeline));
  return true;
}

bool AnimationTimelines::LoadFile(const std::filesystem::path& file) {
  std::string error;
  const auto text = ReadAssetFile(file, asset_kinds::Timeline, error);
  if (!text) {
    Log::Errorf("animation file {}: {}", file.string(), error);
    return false;
  }
  std::string name = file.filename().string();
  // "Open.anim.json" has 14 characters and the suffix 10, which leaves "Open". A file called just
  // ".anim.json" keeps its full name, as Register refuses an empty one.
  if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) name.resize(name.size() - kSuffix.size());
  AnimationTimeline t;
  if (!Parse(*text, name, t, error)) {
    Log::Errorf("animation file {}: {}", file.string(), error);
    return false;
  }
  return Register(std::move(t));
}

int AnimationTimelines::LoadDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    Log::Errorf("animation directory {} does not exist", dir.string());
    return 0;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().filename().string().ends_with(kSuffix)) files.push_back(entry.path());
  // Directory order is unspecified. When two files give the same "name", sorting makes the later
  // path replace the earlier one on each run; both count as loaded.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& f : files) loaded += LoadFile(f) ? 1 : 0;
  return loaded;
}

std::shared_ptr<const AnimationTimeline> AnimationTimelines::Find(std::string_view name) {
  if (auto it = R().timelines.find(name); it != R().timelines.end()) return it->second;
  const auto file = FileFor(name);
  std::error_code ec;
  if (!name.empty() && std::filesystem::exists(file, ec) && LoadFile(file)) {
    // Looked up again because a file that gives another "name" is registered under that one; the
    // request then ends in the error below.
    if (auto it = R().timelines.find(name); it != R().timelines.end()) {
      R().readOnDemand.emplace(name);
      return it->second;
    }
  }
  Log::Errorf("there is no animation timeline named '{}' (looked in {})", name, Folder().string());
  return nullptr;
}

bool AnimationTimelines::Exists(std::string_view name) {
  // The file is not opened, so a broken one counts as existing and Find can still return null
  // after a true from here.
  if (R().timelines.count(std::string(name))) return true;
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(FileFor(name), ec);
}

// Goes through Raw() and only stores the path; the next R() drops what was read on demand from the
// old folder.
void AnimationTimelines::SetDirectory(std::filesystem::path dir) { Raw().dir = std::move(dir); }
std::filesystem::path AnimationTimelines::directory() { return Folder(); }
// The chosen folder stays. readOnDemand is emptied too, or a timeline registered later under an
// old name would be erased at the next change of folder.
void AnimationTimelines::Clear() {
  R().timelines.clear();
  R().readOnDemand.clear();
}

}  // namespace torvane::engine
