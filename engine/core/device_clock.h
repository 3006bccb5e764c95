#pragma once
#include <chrono>
#include <optional>

namespace torvane::engine {

/// The device's wall clock as the game reads it (daily rewards), per run. Scenario runs pin it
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

  /// The clock's whole setting, which a relaunch carries over: the device keeps its time.
  struct Setting {
    std::optional<TimePoint> pinned;
    std::chrono::system_clock::duration offset{};
  };
  static Setting Current();
  static void Restore(const Setting& setting);
};

}  // namespace torvane::engine
