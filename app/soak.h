#pragma once
#include <iosfwd>

#include "app/game_host.h"

namespace torvane::app {

/// How long a soak runs and in what steps.
struct SoakOptions {
  double gameSeconds = 120;  // game time over all rounds; at least two rounds run
  double frameTime = 1.0 / 30.0;
  /// Heap growth from the end of the first round to the end of the last that still passes.
  double allowedGrowthBytes = 1 << 20;
};

/// Plays the game headless for a long time: every scene of the build list in turn, every career
/// mission started in its scene, the player's vehicle driven all along (by the autopilot, the AI
/// driver on the mission's course, where the mission lays one out; else by the soak's own wandering
/// input), with the scripted outside
/// world and an in-memory store. Live heap bytes are measured at the end of the first round and of
/// the last; a growth beyond the allowance fails. Prints one summary line; returns the exit status.
int RunSoak(HostOptions options, const SoakOptions& soak, std::ostream& out);

}  // namespace torvane::app
