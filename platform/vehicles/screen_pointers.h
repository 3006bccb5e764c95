#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace torvane::engine {
class GameObject;
}

namespace torvane::platform {

/// The fingers (and the held pointer button) on the screen this frame, each with the interface
/// element it is over. Worked out once per frame for all on-screen controls that hold state
/// while pressed (dashboard buttons, the steering wheel), which the press-on-release buttons of
/// the interface cannot.
class ScreenPointers {
 public:
  struct Pointer {
    /// Finger id, or -1 for pointer button 0 when no finger drives it.
    int id = 0;
    engine::Vec2 position{0, 0};
    /// Went down this frame.
    bool began = false;
    /// The object of the topmost element under the pointer, or a null id.
    engine::ObjectId over;
  };

  ScreenPointers() = delete;

  /// The pointers held down this frame.
  static const std::vector<Pointer>& Held();
  /// True when `p` is over `object` or one of its descendants.
  static bool IsOver(const Pointer& p, const engine::GameObject& object);
};

}  // namespace torvane::platform
