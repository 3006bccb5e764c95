#pragma once
#include "engine/core/vector.h"

namespace torvane::engine {

/// Where a finger is in its life on the screen.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen, in pixels from the bottom-left corner.
struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  /// Movement since the previous frame.
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

}  // namespace torvane::engine
