#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/scene/frame_share.h"

namespace torvane::engine {

/// Frame times and where they went, gathered by World::RunFrame while set on the world, and a
/// summary for people: frame time percentiles and the share of physics, game logic and the rest,
/// with the frames that load a scene kept apart from the steady ones.
class FrameProfile {
 public:
  using Clock = std::chrono::steady_clock;

  /// The frames of one kind: their times and where the time went.
  class Frames {
   public:
    std::size_t count() const { return micros_.size(); }
    /// The frame time at or below which `percent` of the frames fall, in microseconds; 0 without frames.
    double PercentileMicros(double percent) const;
    double MaxMicros() const;
    double TotalMillis() const { return std::chrono::duration<double, std::milli>(total_).count(); }
    /// The fraction of these frames' time spent in `share`, 0..1; Rest is what the others leave.
    double Fraction(FrameShare share) const;

   private:
    friend class FrameProfile;
    std::array<Clock::duration, 2> parts_{};  // physics, logic; the rest is derived from the total
    Clock::duration total_{};
    std::vector<float> micros_;
  };

  /// Counts `spent` of the frame being run towards `share` (the rest is what no part claims).
  void Add(FrameShare share, Clock::duration spent) { current_[static_cast<int>(share)] += spent; }
  /// Ends a frame that took `total`; `loading` when it is a load frame (World::loadFrame()).
  void EndFrame(Clock::duration total, bool loading = false);

  /// The steady frames: every frame but the load frames.
  const Frames& steady() const { return steady_; }
  /// The frames in which a scene loaded and warmed up.
  const Frames& loading() const { return loading_; }

  /// Of the steady frames.
  std::size_t frames() const { return steady_.count(); }
  double PercentileMicros(double percent) const { return steady_.PercentileMicros(percent); }
  double Fraction(FrameShare share) const { return steady_.Fraction(share); }
  /// Three lines: the steady frames' count and percentiles, their shares, then the load frames.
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
  Frames steady_, loading_;
};

}  // namespace torvane::engine
