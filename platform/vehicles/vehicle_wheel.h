#pragma once
#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

/// One wheel of a vehicle, on a child object of the VehicleController's object. Where the
/// object sits when the vehicle wakes is where the suspension is mounted; from then on the
/// controller moves and turns the object to show the wheel's travel, steering and spin.
class VehicleWheel : public engine::Component {
 public:
  /// Metres.
  float radius = 0.35f;
  /// Suspension length at rest, metres.
  float suspensionRestLength = 0.3f;
  /// Turned by the steering.
  bool steered = false;
  /// Driven by the engine.
  bool powered = false;
  /// Locked by the handbrake.
  bool handbrake = false;

  /// Touching the ground in the last fixed step.
  bool grounded() const { return grounded_; }
  /// Where the suspension is mounted, in the vehicle's frame.
  engine::Vec3 mountPoint() const { return mount_; }

  static void Register(engine::TypeBuilder<VehicleWheel>& t);

 private:
  friend class VehicleController;
  friend struct VehicleSim;
  engine::Vec3 mount_{0, 0, 0};
  engine::Quat restRotation_{1, 0, 0, 0};
  bool mounted_ = false;
  bool grounded_ = false;
};

}  // namespace torvane::platform
