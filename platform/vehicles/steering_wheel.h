#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

/// The on-screen steering wheel: a finger that goes down on it turns it by circling its centre,
/// up to maxAngle either way; let go, it turns back to straight at returnSpeed. The object needs
/// an interface element that catches the pointer; the wheel turns the object itself about the
/// screen's axis so that it is drawn turned.
class SteeringWheel : public engine::Component {
 public:
  /// Degrees either way at full lock.
  float maxAngle = 270;
  /// Degrees per second of real time back to straight once released.
  float returnSpeed = 540;

  /// Degrees, clockwise positive.
  float angle() const { return angle_; }
  /// -1 full left .. 1 full right.
  float value() const { return maxAngle > 0 ? angle_ / maxAngle : 0.0f; }
  bool held() const { return grabbed_; }

  void Update() override;
  void OnDisable() override;

  static void Register(engine::TypeBuilder<SteeringWheel>& t);

 private:
  void Show();

  float angle_ = 0;
  bool grabbed_ = false;
  int pointer_ = 0;
  float lastPointerAngle_ = 0;  // radians, counter-clockwise on the screen
};

}  // namespace torvane::platform
