/*
 * Merges keyboard or gamepad axes with the current dashboard into one reading, and ramps on-off
 * steering over time. Read keeps pressed and analogue steering apart so that a caller can pass the
 * pressed share through SteeringRamp::Advance; Sample adds them with no ramp.
 */
#include "platform/vehicles/player_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "platform/vehicles/dashboard.h"

namespace torvane::platform {

using engine::Input;

PlayerControls::Reading PlayerControls::Read() {
  Reading r;
  VehicleInput& in = r.input;
  const float vertical = Input::GetAxis("Vertical");
  in.throttle = std::max(0.0f, vertical);
  // One axis feeds both pedals: -0.4 gives throttle 0 and brake 0.4.
  in.brake = std::max(0.0f, -vertical);
  in.steer = Input::GetAxisFed("Horizontal");
  r.pressedSteer = Input::GetAxisKeys("Horizontal");
  in.handbrake = Input::GetButton("Handbrake");
  in.boost = Input::GetButton("Nitrous") ? 1.0f : 0.0f;
  if (const Dashboard* d = Dashboard::Current()) {
    const VehicleInput touch = d->Read();
    in.throttle = std::max(in.throttle, touch.throttle);
    in.brake = std::max(in.brake, touch.brake);
    in.boost = std::max(in.boost, touch.boost);
    in.handbrake = in.handbrake || touch.handbrake;
    // The left and right buttons are pressed like keys; the wheel and the tilt are steered.
    if (MobileControl::mode() == MobileControlMode::TouchScreen) r.pressedSteer += touch.steer;
    else in.steer += touch.steer;
  }
  // A right key and the on-screen right button held together sum to 2, which becomes 1.
  r.pressedSteer = std::clamp(r.pressedSteer, -1.0f, 1.0f);
  in = in.Clamped();
  return r;
}

VehicleInput PlayerControls::Sample() {
  Reading r = Read();
  r.input.steer += r.pressedSteer;
  return r.input.Clamped();
}

float SteeringRamp::Advance(float target, float dt) {
  // Written as a negation so that a NaN dt is refused too, leaving value unchanged.
  if (!(dt > 0)) return value;
  target = std::isnan(target) ? 0.0f : std::clamp(target, -1.0f, 1.0f);
  // Toward centre first whenever the wanted side is not the side the wheels are on.
  const bool returning = target == 0 || (value != 0 && (target > 0) != (value > 0)) || std::fabs(target) < std::fabs(value);
  if (returning) {
    const float step = centreSeconds > 0 ? dt / centreSeconds : 1.0f;
    // Easing off on the same side stops at the target, while a target on the other side stops at 0
    // first. From 0.1 toward -1 with a step of 0.17, this call ends at 0 and the next one starts
    // ramping left.
    const float goal = (target != 0 && (target > 0) == (value > 0)) ? target : 0.0f;
    value = value > goal ? std::max(goal, value - step) : std::min(goal, value + step);
    return value;
  }
  // With rampSeconds 0.25, a dt of 0.05 moves value by 0.2, so full lock from centre takes five
  // such calls.
  const float step = rampSeconds > 0 ? dt / rampSeconds : 1.0f;
  value = target > value ? std::min(target, value + step) : std::max(target, value - step);
  return value;
}

}  // namespace torvane::platform
