/*
 * Collects time per share during a frame and folds it into running totals when the frame ends. Add
 * must run before the EndFrame of its frame, because EndFrame clears the per-frame sums and later
 * time counts towards the next one. Every frame's length is kept, so memory grows with the run.
 */
#include "engine/scene/frame_profile.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

namespace torvane::engine {

void FrameProfile::EndFrame(Clock::duration total) {
  // Indexes 0 and 1 are Physics and Logic; Fraction relies on the same order of FrameShare.
  for (int i = 0; i < 2; ++i) totals_[i] += current_[i];
  current_ = {};
  frameTotal_ += total;
  frameMicros_.push_back(std::chrono::duration<float, std::micro>(total).count());
}

double FrameProfile::PercentileMicros(double percent) const {
  if (frameMicros_.empty()) return 0;
  // A copy, because nth_element reorders what it searches.
  std::vector<float> sorted = frameMicros_;
  // nearest rank: the smallest time that at least `percent` of the frames do not exceed
  const double rank = std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
  // Five frames at 50 percent give rank 3, index 2; at 0 percent the rank is 0 and the fastest
  // frame is taken.
  const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
  return sorted[index];
}

double FrameProfile::Fraction(FrameShare share) const {
  const double all = std::chrono::duration<double>(frameTotal_).count();
  if (!(all > 0)) return 0;
  const double physics = std::chrono::duration<double>(totals_[0]).count() / all;
  const double logic = std::chrono::duration<double>(totals_[1]).count() / all;
  switch (share) {
    case FrameShare::Physics: return physics;
    case FrameShare::Logic: return logic;
    // Clamped, since the claimed times can add up to more than the frame total.
    case FrameShare::Rest: return std::max(0.0, 1.0 - physics - logic);
  }
  return 0;
}

void FrameProfile::Print(std::ostream& out) const {
  if (frameMicros_.empty()) {
    out << "profile: no frames ran\n";
    return;
  }
  const float worst = *std::max_element(frameMicros_.begin(), frameMicros_.end());
  out << fmt::format("profile: {} frames, frame time p50 {:.1f} us, p90 {:.1f} us, p99 {:.1f} us, max {:.1f} us\n",
                     frameMicros_.size(), PercentileMicros(50), PercentileMicros(90), PercentileMicros(99), worst);
  out << fmt::format("profile: physics {:.1f}%, game logic {:.1f}%, rest {:.1f}%\n", 100 * Fraction(FrameShare::Physics),
                     100 * Fraction(FrameShare::Logic), 100 * Fraction(FrameShare::Rest));
}

}  // namespace torvane::engine
