#pragma once
#include <string_view>

namespace torvane::game {

/// Scene names of the build list that the game loads by name.
namespace scenes {
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kSnowEnvironment = "SnowEnvironment";
inline constexpr std::string_view kForestEnvironment = "ForestEnvironment";
inline constexpr std::string_view kDesertEnvironment = "DesertEnvironment";
inline constexpr std::string_view kFreeWorld = "FreeWorld";
}  // namespace scenes

/// Career levels are indexed 0..15; a mission's own level number is the index + 1.
inline constexpr int kCareerLevels = 16;

/// The scene a career level plays in: 0..7 snow, 8..12 forest, 13..15 desert; empty
/// for an index outside 0..15 (LevelCount reads 16 after a skip at 15).
constexpr std::string_view SceneOfLevel(int levelIndex) {
  if (levelIndex < 0 || levelIndex >= kCareerLevels) return {};
  if (levelIndex <= 7) return scenes::kSnowEnvironment;
  if (levelIndex <= 12) return scenes::kForestEnvironment;
  return scenes::kDesertEnvironment;
}

}  // namespace torvane::game
