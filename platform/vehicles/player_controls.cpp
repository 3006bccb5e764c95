#include "platform/vehicles/player_controls.h"

#include <algorithm>

#include "engine/input/input.h"
#include "platform/vehicles/dashboard.h"

namespace torvane::platform {

using engine::Input;
using engine::Key;

VehicleInput PlayerControls::Sample() {
  VehicleInput in;
  const float vertical = Input::GetAxis("Vertical");
  in.throttle = std::max(0.0f, vertical);
  in.brake = std::max(0.0f, -vertical);
  in.steer = Input::GetAxis("Horizontal");
  in.handbrake = Input::GetButton("Handbrake");
  in.boost = Input::GetButton("Nitrous") ? 1.0f : 0.0f;
  if (const Dashboard* d = Dashboard::Current()) {
    const VehicleInput touch = d->Read();
    in.throttle = std::max(in.throttle, touch.throttle);
    in.brake = std::max(in.brake, touch.brake);
    in.boost = std::max(in.boost, touch.boost);
    in.handbrake = in.handbrake || touch.handbrake;
    in.steer += touch.steer;
  }
  return in.Clamped();
}

}  // namespace torvane::platform
