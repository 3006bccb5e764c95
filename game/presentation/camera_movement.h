#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The garage's orbit camera: dragging turns it about the vehicle on show, the scroll wheel
/// changes its distance. The top-left corner of the screen (the menu's buttons) never turns it,
/// and in the garage a press hides the vehicle-selection panel until it ends.
class CameraMovement : public engine::Component {
 public:
  engine::Ref<engine::GameObject> target;
  /// Orbit radius; never below 2.
  float distance = 10;
  float xSpeed = 250;
  float ySpeed = 120;
  /// Pitch limits in degrees.
  float yMinLimit = -20;
  float yMaxLimit = 80;

  static constexpr float kMinDistance = 2;
  /// Dead zone at 200 dpi and above, in pixels from the top-left corner.
  static constexpr float kDeadZoneWidth = 380;
  static constexpr float kDeadZoneHeight = 250;

  void Start() override;
  void LateUpdate() override;

  /// Brings the angle back by 360 when beyond ±360, then clamps it to [min, max].
  static float ClampAngle(float angle, float min, float max);
  /// The dead-zone scale for a screen density: dpi / 200 from 1 up to 200 dpi, else 1.
  static float DeadZoneScale(float dpi);
  /// Whether a pointer at (x, y), pixels from the bottom-left, is in the dead zone.
  static bool InDeadZone(float x, float y, float screenHeight, float dpi);

  float yaw() const { return x; }
  float pitch() const { return y; }

  static void Register(engine::TypeBuilder<CameraMovement>& t);

 private:
  void Place();

  float x = 0;
  float y = 0;
  float prevDistance = 0;
};

}  // namespace torvane::game
