#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvane::engine {

/// The fixed tag list; scene files and code name tags by these strings.
enum class Tag : unsigned char {
  Untagged, MainCamera, Player, PlayerParent, RaceCar, RaceCarDesert, PoliceCar, Obstacles, Park,
  Garage, ChallengePicker, LapChecker, Finish, CoinFinish, booster, Checkpoint, CheckpointFinish,
  Coin, BreakableBox, Nos,
};

std::string_view TagName(Tag tag);
/// The tag named exactly so, if it is on the list.
std::optional<Tag> TagFromName(std::string_view name);
std::span<const std::string_view> AllTagNames();

}  // namespace torvane::engine
