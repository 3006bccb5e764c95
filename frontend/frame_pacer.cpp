#include "frontend/frame_pacer.h"

#include <thread>

namespace torvane::frontend {

int FramePacer::RateFor(int target, int refresh) {
  if (target > 0) return target;
  return refresh > 0 ? refresh : 60;
}

bool FramePacer::NeedsSleep(int target, int refresh, bool vsync) {
  if (!vsync || refresh <= 0) return true;
  return target > 0 && target < refresh;
}

void FramePacer::Start() {
  last_ = Clock::now();
  next_ = last_;
}

FramePacer::Clock::time_point FramePacer::Wait(int target, int refresh, bool vsync) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / RateFor(target, refresh)));
  next_ += period;
  auto now = Clock::now();
#ifdef __EMSCRIPTEN__
  // The browser paces frames itself (one per animation frame); sleeping on the page's only
  // thread would spin it and stall the page.
  if (false) {
#else
  if (NeedsSleep(target, refresh, vsync) && now < next_) {
#endif
    std::this_thread::sleep_until(next_);
    now = Clock::now();
  }
  // A late frame starts the schedule again instead of rushing to catch up.
  if (now > next_ + period) next_ = now;
  frameSeconds_ = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return now;
}

}  // namespace torvane::frontend
