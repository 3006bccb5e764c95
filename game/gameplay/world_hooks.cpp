#include "game/gameplay/world_hooks.h"

namespace torvane::game {

// Process-wide like the type registry it is filled beside: set at start-up, read after.
WorldHooks& WorldHooks::Installed() {
  static WorldHooks hooks;
  return hooks;
}

}  // namespace torvane::game
