#pragma once
#include "engine/engine_types.h"
#include "game/game_types.h"
#include "platform/platform_types.h"

namespace torvane::test_support {

/// What the host does at start-up: every layer's component classes, once.
inline bool RegisterAllTypes() {
  engine::RegisterEngineTypes();
  platform::RegisterPlatformTypes();
  game::RegisterGameTypes();
  return true;
}

}  // namespace torvane::test_support
