#pragma once
#include "platform/vehicles/vehicle_input.h"

namespace torvane::platform {

/// The player's driving controls as one vehicle input: the keyboard or gamepad (through the
/// engine's input state, which the desktop front end feeds: "Vertical" and "Horizontal" axes,
/// space for the handbrake, left shift for nitrous) together with the current dashboard under
/// the mobile-control mode. Whichever asks for more wins on each pedal; steering adds up.
class PlayerControls {
 public:
  PlayerControls() = delete;

  static VehicleInput Sample();
};

}  // namespace torvane::platform
