#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/tag.h"

namespace torvane::engine {

std::string_view TagName(Tag tag);
/// The tag named exactly so, if it is on the project's list (or one of the engine's own).
std::optional<Tag> TagFromName(std::string_view name);
/// Every tag name: the engine's own, then the project's list in its order.
std::vector<std::string_view> AllTagNames();

/// The project's tag list. Read from assets/settings/tags.json (`{ "tags": [ "Player", ... ] }`)
/// of the source tree on first use, unless the host loads another assets folder's first.
class ProjectTags {
 public:
  ProjectTags() = delete;
  /// Replaces the list with the file's; a missing or broken file is an error in the log and
  /// leaves only the engine's own tags. Returns whether the file was read.
  static bool Load(const std::filesystem::path& file);
  /// Replaces the list (tests and tools).
  static void Set(std::vector<std::string> names);
};

}  // namespace torvane::engine
