#pragma once
#include "platform/vehicles/vehicle_input.h"

namespace torvane::platform {

/// The player's driving controls as one vehicle input: the keyboard or gamepad (through the
/// engine's input state and its bindings: the "Vertical" and "Horizontal" axes, the "Handbrake"
/// and "Nitrous" buttons) together with the current dashboard under the mobile-control mode.
/// Whichever asks for more wins on each pedal; steering adds up.
class PlayerControls {
 public:
  PlayerControls() = delete;

  /// The controls, with steering split by how it is given.
  struct Reading {
    /// Pedals, nitrous and handbrake; steer is the analogue share alone.
    VehicleInput input;
    /// Steering that is on or off: keys, d-pad, the on-screen left and right buttons (-1, 0, 1).
    float pressedSteer = 0;
  };
  static Reading Read();

  /// Both steering shares added, as one input.
  static VehicleInput Sample();
};

/// Makes steering that is only ever full or nothing drivable: it ramps in over rampSeconds and
/// returns to centre over centreSeconds once let go (or pushed the other way).
struct SteeringRamp {
  float rampSeconds = 0.25f;
  float centreSeconds = 0.12f;
  float value = 0;

  float Advance(float target, float dt);
};

}  // namespace torvane::platform
