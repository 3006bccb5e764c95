#pragma once
#include <chrono>

namespace torvane::frontend {

/// Holds the loop to a frame rate: the application's target when it sets one, else the
/// display's refresh rate (60 when unknown). With vsync pacing the swaps at a rate no faster
/// than the target it does not sleep; otherwise it sleeps until the next frame is due.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// Frames per second to hold: `target` when positive, else `refresh` when positive, else 60.
  static int RateFor(int target, int refresh);
  /// Whether sleeping is needed on top of vsync.
  static bool NeedsSleep(int target, int refresh, bool vsync);

  /// Call after each swap; sleeps as needed and returns the time the next frame starts.
  Clock::time_point Wait(int target, int refresh, bool vsync);
  /// Seconds between the last two frame starts (the real frame time fed to the engine).
  double frameSeconds() const { return frameSeconds_; }
  /// Marks the start of the first frame.
  void Start();

 private:
  Clock::time_point last_{}, next_{};
  double frameSeconds_ = 1.0 / 60;
};

}  // namespace torvane::frontend
