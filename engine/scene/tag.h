#pragma once
#include <string_view>

namespace torvane::engine {

/// A scene tag: a name on the project's tag list. The engine itself knows two, "Untagged" (the
/// default) and "MainCamera" (the camera that renders); the game's tags are its own data —
/// the list in assets/settings/tags.json (engine/scene/project_tags.h), and constants in the game's code.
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

}  // namespace torvane::engine
