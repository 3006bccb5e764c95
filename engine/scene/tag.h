#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

/// A scene tag: a name on the project's tag list. The engine itself knows two, "Untagged" (the
/// default) and "MainCamera" (the camera that renders); the game's tags are its own data —
/// the list in assets/settings/tags.json, and constants in the game's code.
class Tag {
 public:
  constexpr Tag() = default;
  /// A tag by its exact name; `name` must outlive every copy (a literal, or a name of the list).
  constexpr explicit Tag(std::string_view name) : name_(name == "Untagged" ? std::string_view() : name) {}

  constexpr std::string_view name() const { return name_.empty() ? std::string_view("Untagged") : name_; }
  constexpr bool operator==(const Tag& other) const { return name() == other.name(); }

  static const Tag Untagged;
  static const Tag MainCamera;

 private:
  std::string_view name_;
};

inline constexpr Tag Tag::Untagged{};
inline constexpr Tag Tag::MainCamera{"MainCamera"};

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
