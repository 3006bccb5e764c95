#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_timeline.h"

namespace torvane::engine {

/// The registry of animation timelines by name. Timelines are registered from code or loaded
/// from `NAME.anim.json` files in the animations directory (by default the assets folder's
/// animations/), found on first use:
///
///   { "length": 2.0, "loop": false,
///     "events": [ { "time": 0.5, "function": "ShowTwo" },
///                 { "time": 1.0, "function": "SetLevel", "argument": 3 } ],
///     "transitions": [ { "trigger": "Open", "to": "PopupOpen" },
///                      { "bool": "Highlight", "value": true, "to": "Glow" },
///                      { "atEnd": true, "to": "Idle" } ] }
///
/// The argument's JSON type gives its kind (integer, number, true/false, string).
class AnimationTimelines {
 public:
  AnimationTimelines() = delete;

  /// Registers a timeline under its name (events are sorted); replaces one of the same name.
  static bool Register(AnimationTimeline timeline);
  /// The timeline, loading NAME.anim.json from the directory when it is not registered yet;
  /// null (with an error in the log) when there is neither.
  static std::shared_ptr<const AnimationTimeline> Find(std::string_view name);
  /// Whether the timeline is registered or its file exists; logs nothing.
  static bool Exists(std::string_view name);
  /// Loads one file; the timeline is named after the file unless the file gives "name".
  /// A broken file is an error in the log naming the file and what is wrong; nothing changes.
  static bool LoadFile(const std::filesystem::path& file);
  /// Loads every *.anim.json in a directory; returns how many loaded.
  static int LoadDirectory(const std::filesystem::path& dir);
  /// Reads timeline files from `dir` instead; an empty path goes back to the assets folder's.
  /// Timelines read from another folder's files are forgotten.
  static void SetDirectory(std::filesystem::path dir);
  static std::filesystem::path directory();
  /// Parses timeline JSON text into a timeline called `name` (unless the text gives one);
  /// false with the reason when the text is not a valid timeline.
  static bool Parse(std::string_view json, std::string name, AnimationTimeline& out, std::string& error);
  static void Clear();
};

}  // namespace torvane::engine
