#pragma once
#include <chrono>

namespace torvane::engine {

/// The device's wall clock as the game reads it (daily rewards). Scenario runs pin it
/// to a fixed date and move it by hours; the desktop reads the system clock.
class DeviceClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint Now();
  /// Pins the clock at a fixed instant (deterministic runs).
  static void Pin(TimePoint at);
  /// Back to the system clock, without any offset.
  static void Unpin();
  /// Moves the clock by this much from now on (positive or negative).
  static void Shift(std::chrono::system_clock::duration by);
};

}  // namespace torvane::engine
