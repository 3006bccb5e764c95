#pragma once
#include <iosfwd>

#include "app/game_host.h"

namespace torvane::app {

/// How long the menu loop runs.
struct MenuLoopOptions {
  double gameSeconds = 60;  // game time; at least two rounds run
  double frameTime = 1.0 / 60.0;
  /// Live heap growth from the end of the first pass over every level to the end of the last round
  /// that still passes.
  double allowedGrowthBytes = 1 << 20;
};

/// A player's long session, headless: from the main menu a level of the level list (each in turn),
/// ten seconds in it, home through its loading screen, again, for the whole time, with the scripted
/// outside world, an in-memory store and the analytics journal written to a temporary folder. Live
/// heap bytes are measured after every round; a growth from the end of the first pass over every
/// level (which fills each scene's caches) to the last round beyond the allowance fails. Prints the rounds and one summary line; returns the exit status.
int RunMenuLoop(HostOptions options, const MenuLoopOptions& loop, std::ostream& out);

}  // namespace torvane::app
