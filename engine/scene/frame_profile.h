#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/scene/frame_share.h"

namespace torvane::engine {

/// Frame times and where they went, gathered by World::RunFrame while set on the world, and a
/// summary for people: frame time percentiles and the share of physics, game logic and the rest.
class FrameProfile {
 public:
  using Clock = std::chrono::steady_clock;

  /// Counts `spent` of the frame being run towards `share` (the rest is what no part claims).
  void Add(FrameShare share, Clock::duration spent) { current_[static_cast<int>(share)] += spent; }
  /// Ends a frame that took `total`.
  void EndFrame(Clock::duration total);

  std::size_t frames() const { return frameMicros_.size(); }
  /// The frame time at or below which `percent` of the frames fall, in microseconds; 0 without frames.
  double PercentileMicros(double percent) const;
  /// The fraction of all frame time spent in `share`, 0..1; Rest is what the others leave.
  double Fraction(FrameShare share) const;
  /// Two lines: frame count and percentiles, then the shares.
  void Print(std::ostream& out) const;

  /// Adds the time of its own lifetime to a share of the profile, when there is one.
  class Scope {
   public:
    Scope(FrameProfile* profile, FrameShare share) : profile_(profile), share_(share) {
      if (profile_) start_ = Clock::now();
    }
    ~Scope() {
      if (profile_) profile_->Add(share_, Clock::now() - start_);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FrameProfile* profile_;
    FrameShare share_;
    Clock::time_point start_{};
  };

 private:
  std::array<Clock::duration, 3> current_{};
  std::array<Clock::duration, 3> totals_{};  // Rest unused: derived from the frame totals
  Clock::duration frameTotal_{};
  std::vector<float> frameMicros_;
};

}  // namespace torvane::engine
