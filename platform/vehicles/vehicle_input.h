#pragma once
#include <algorithm>
#include <cmath>

namespace torvane::platform {

/// What a driver asks of a vehicle. The player's controls, the AI driver and scenarios all fill
/// this record; the vehicle reads it in its fixed step.
struct VehicleInput {
  /// Gas pedal, 0..1.
  float throttle = 0;
  /// Brake pedal, 0..1; held at a standstill it selects reverse.
  float brake = 0;
  /// -1 full left .. 1 full right.
  float steer = 0;
  /// Nitrous, 0..1.
  float boost = 0;
  bool handbrake = false;

  /// The record with every value in its range (NaN reads 0).
  VehicleInput Clamped() const {
    auto clamp = [](float v, float lo, float hi) { return std::isnan(v) ? 0.0f : std::clamp(v, lo, hi); };
    return {clamp(throttle, 0, 1), clamp(brake, 0, 1), clamp(steer, -1, 1), clamp(boost, 0, 1), handbrake};
  }
  bool operator==(const VehicleInput&) const = default;
};

}  // namespace torvane::platform
