#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace torvane::platform {
class VehicleController;
}

namespace torvane::game {

/// The HUD's speed dial: the player's vehicle speed as a read-out in km/h, an arc filled over
/// three quarters of a turn and a needle that sweeps the same arc, every frame.
class Speedometer : public engine::Component {
 public:
  engine::Ref<engine::Text> speedText;
  engine::Ref<engine::Image> speedArc;
  engine::Ref<engine::GameObject> needle;
  /// The speed at the end of the dial.
  float maxSpeedKmh = 240;

  /// The read-out of a speed: whole km/h, never negative.
  static std::string Readout(float kmh);
  /// Degrees the needle turns clockwise from straight up at a speed (-135 at rest, 135 at the end).
  static float NeedleDegrees(float kmh, float maxKmh);

  void Update() override;

  static void Register(engine::TypeBuilder<Speedometer>& t);

 private:
  platform::VehicleController* Vehicle();
  int shown_ = -1;
  engine::Ref<platform::VehicleController> vehicle_;
  double nextLook_ = 0;
};

}  // namespace torvane::game
