#include "engine/scene/tag.h"

#include <array>

namespace torvane::engine {
namespace {
constexpr std::array<std::string_view, 20> kNames = {
    "Untagged", "MainCamera", "Player", "PlayerParent", "RaceCar", "RaceCarDesert", "PoliceCar",
    "Obstacles", "Park", "Garage", "ChallengePicker", "LapChecker", "Finish", "CoinFinish", "booster",
    "Checkpoint", "CheckpointFinish", "Coin", "Breakable Box", "Nos",
};
}  // namespace

std::string_view TagName(Tag tag) { return kNames[static_cast<std::size_t>(tag)]; }

std::optional<Tag> TagFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Tag>(i);
  return std::nullopt;
}

std::span<const std::string_view> AllTagNames() { return kNames; }

}  // namespace torvane::engine
