#pragma once
#include "engine/scene/tag.h"

/// The game's scene tags, exactly as scenes name them; each is on the project's tag list
/// (assets/settings/tags.json).
namespace torvane::game::tags {

inline constexpr engine::Tag Player{"Player"};
inline constexpr engine::Tag PlayerParent{"PlayerParent"};
inline constexpr engine::Tag RaceCar{"RaceCar"};
inline constexpr engine::Tag RaceCarDesert{"RaceCarDesert"};
inline constexpr engine::Tag PoliceCar{"PoliceCar"};
inline constexpr engine::Tag Obstacles{"Obstacles"};
inline constexpr engine::Tag Park{"Park"};
inline constexpr engine::Tag Garage{"Garage"};
inline constexpr engine::Tag ChallengePicker{"ChallengePicker"};
inline constexpr engine::Tag LapChecker{"LapChecker"};
inline constexpr engine::Tag Finish{"Finish"};
inline constexpr engine::Tag CoinFinish{"CoinFinish"};
inline constexpr engine::Tag booster{"booster"};
inline constexpr engine::Tag Checkpoint{"Checkpoint"};
inline constexpr engine::Tag CheckpointFinish{"CheckpointFinish"};
inline constexpr engine::Tag Coin{"Coin"};
inline constexpr engine::Tag BreakableBox{"Breakable Box"};
inline constexpr engine::Tag Nos{"Nos"};

/// Every tag above, for the check that the project's list carries them all.
inline constexpr engine::Tag kAll[] = {Player, PlayerParent, RaceCar, RaceCarDesert, PoliceCar, Obstacles,
                                       Park, Garage, ChallengePicker, LapChecker, Finish, CoinFinish,
                                       booster, Checkpoint, CheckpointFinish, Coin, BreakableBox, Nos};

}  // namespace torvane::game::tags
