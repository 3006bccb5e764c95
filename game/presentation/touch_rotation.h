#pragma once
#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A one-finger turntable: a horizontal drag spins the object about the world's vertical axis.
/// Two or more fingers never turn it.
class TouchRotation : public engine::Component {
 public:
  /// Degrees per pixel.
  float rotationSpeed = 1;
  bool isRotating = false;

  void Update() override;

  static void Register(engine::TypeBuilder<TouchRotation>& t);

 private:
  engine::Vec2 lastTouchPosition{0, 0};
};

}  // namespace torvane::game
