#pragma once
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace torvane::platform {

/// A waypoint course as the line an AI driver follows: the waypoints joined, resampled every metre
/// and rounded, so that a corner of the list becomes a bend the car can drive and whose radius can
/// be read. The driver loops, so the line runs on from the last waypoint back to the first. A course
/// whose way back is far longer than its legs (or longer and turning back) is a point-to-point course: its end is not a
/// bend to brake for and the way back stays straight.
///
/// The speed plan gives each sample the fastest speed at which the car can still make every bend
/// ahead: no faster than the bend's own speed, and slow enough to brake down to each later one in
/// the distance left (v² = v_next² + 2·a·d, with less braking downhill).
class AiTrack {
 public:
  struct Sample {
    engine::Vec3 position;
    /// Metres along the line from the first waypoint.
    float distance = 0;
    /// Metres; infinite on a straight. From the circle through the samples a few metres either side.
    float radius = 0;
    /// Rise per metre of run toward the next sample.
    float slope = 0;
    /// Metres of a crest's vertical radius; infinite where the line does not round over a top.
    float crestRadius = 0;
    /// m/s: the plan's speed here.
    float speed = 0;
  };

  /// The grip the plan gives the car: the bend speed for a radius, and the braking on the level.
  struct Car {
    std::function<float(float radius)> bendSpeed;  // m/s
    float brakeDecel = 6;                          // m/s²
    float topSpeed = 50;                           // m/s
  };

  /// Lays the line through `waypoints`; fewer than two leave it empty.
  void Build(const std::vector<engine::Vec3>& waypoints);
  /// Fills every sample's speed for this car.
  void Plan(const Car& car);

  bool empty() const { return samples_.size() < 2; }
  int size() const { return static_cast<int>(samples_.size()); }
  bool pointToPoint() const { return pointToPoint_; }
  const Sample& operator[](int i) const { return samples_[static_cast<std::size_t>(Wrap(i))]; }
  /// The sample nearest waypoint i.
  int WaypointSample(int i) const { return waypointSample_[static_cast<std::size_t>(i)]; }
  /// i taken round the loop.
  int Wrap(int i) const;
  /// Samples from a forward to b, round the loop.
  int Ahead(int a, int b) const { return Wrap(b - a); }

  /// The sample nearest `p` (on the ground plane) among `back` samples behind `from` to `ahead`
  /// samples ahead of it.
  int Nearest(const engine::Vec3& p, int from, int back, int ahead) const;
  /// The first sample from `from` on that is at least `metres` from `p` (on the ground plane), but
  /// no further than `stop` (-1: anywhere round the loop).
  int PointAhead(const engine::Vec3& p, int from, float metres, int stop = -1) const;

 private:
  std::vector<Sample> samples_;
  std::vector<int> waypointSample_;
  bool pointToPoint_ = false;
  int endSample_ = 0;  // a point-to-point course's last waypoint
};

}  // namespace torvane::platform
