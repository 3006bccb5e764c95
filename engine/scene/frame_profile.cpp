/*
 * Collects frame times in two groups, steady and loading, and turns them into percentiles, shares
 * and a printed summary. Add gathers time for the running frame; EndFrame moves it into one group
 * and clears it, so a frame's Add calls must come before its EndFrame.
 */
#include "engine/scene/frame_profile.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <fmt/format.h>

namespace torvane::engine {

void FrameProfile::EndFrame(Clock::duration total, bool loading) {
  Frames& f = loading ? loading_ : steady_;
  // Only physics and logic are carried over. Time added under Rest is dropped with the reset, as
  // Fraction derives the rest from the total.
  for (int i = 0; i < 2; ++i) f.parts_[i] += current_[i];
  current_ = {};
  f.total_ += total;
  f.micros_.push_back(std::chrono::duration<float, std::micro>(total).count());
}

double FrameProfile::Frames::PercentileMicros(double percent) const {
  if (micros_.empty()) return 0;
  std::vector<float> sorted = micros_;
  // nearest rank: the smallest time that at least `percent` of the frames do not exceed
  const double rank = std::ceil(std::clamp(percent, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
  // With 5 frames, 50 percent gives 2.5, rounded up to rank 3 and index 2, the median. Zero
  // percent gives rank 0, which is held at index 0.
  const std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  // Puts just the wanted element in its sorted place, which is cheaper than a full sort; it
  // reorders the copy, so micros_ keeps its frame order.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
  return sorted[index];
}

double FrameProfile::Frames::MaxMicros() const {
  return micros_.empty() ? 0 : *std::max_element(micros_.begin(), micros_.end());
}

double FrameProfile::Frames::Fraction(FrameShare share) const {
  const double all = std::chrono::duration<double>(total_).count();
  if (!(all > 0)) return 0;
  const double physics = std::chrono::duration<double>(parts_[0]).count() / all;
  const double logic = std::chrono::duration<double>(parts_[1]).count() / all;
  switch (share) {
    case FrameShare::Physics: return physics;
    case FrameShare::Logic: return logic;
    // The two measured parts can add up to more than the total if their scopes overlap: 0.7 and
    // 0.5 would leave -0.2, which is reported as 0.
    case FrameShare::Rest: return std::max(0.0, 1.0 - physics - logic);
  }
  return 0;
}

void FrameProfile::Print(std::ostream& out) const {
  if (steady_.count() == 0 && loading_.count() == 0) {
    out << "profile: no frames ran\n";
    return;
  }
  out << fmt::format("profile: {} steady frames, frame time p50 {:.1f} us, p90 {:.1f} us, p99 {:.1f} us, max {:.1f} us\n",
                     steady_.count(), steady_.PercentileMicros(50), steady_.PercentileMicros(90),
                     steady_.PercentileMicros(99), steady_.MaxMicros());
  out << fmt::format("profile: physics {:.1f}%, game logic {:.1f}%, rest {:.1f}%\n", 100 * steady_.Fraction(FrameShare::Physics),
                     100 * steady_.Fraction(FrameShare::Logic), 100 * steady_.Fraction(FrameShare::Rest));
  out << fmt::format("profile: {} load frames, {:.1f} ms in all, longest {:.1f} ms; physics {:.1f}%, game logic {:.1f}%, rest {:.1f}%\n",
                     loading_.count(), loading_.TotalMillis(), loading_.MaxMicros() / 1000,
                     100 * loading_.Fraction(FrameShare::Physics), 100 * loading_.Fraction(FrameShare::Logic),
                     100 * loading_.Fraction(FrameShare::Rest));
}

}  // namespace torvane::engine
