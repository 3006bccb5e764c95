#pragma once
// Small courses of tight bends for the AI driver's tests, as a road would lay them: its centre line
// drawn as points every few metres, or (sparse) only at its corners.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/math.h"

namespace torvane::platform::testing::ai_courses {

struct Course {
  std::vector<engine::Vec3> waypoints;
  /// The road's centre line, as a polyline.
  std::vector<engine::Vec3> road;
  bool loop = true;
  double limitSeconds = 180;
};

/// Lays a centre line piece by piece from `start` heading +z: straights, and arcs turning right
/// (positive degrees) or left. (The fixture's ground reaches 200 m from the origin.)
class Pen {
 public:
  explicit Pen(const engine::Vec3& start) : at_(start), points_{start} {}
  Pen& Straight(float metres) {
    const int steps = std::max(1, static_cast<int>(std::ceil(metres / kStep)));
    for (int i = 0; i < steps; ++i) Move(metres / static_cast<float>(steps), 0);
    return *this;
  }
  Pen& Arc(float radius, float degrees) {
    const float length = radius * std::fabs(degrees) * kDegToRad;
    const int steps = std::max(1, static_cast<int>(std::ceil(length / kStep)));
    for (int i = 0; i < steps; ++i) Move(length / static_cast<float>(steps), degrees * kDegToRad / static_cast<float>(steps));
    return *this;
  }
  Pen& Rise(float heightPerMetre) {
    rise_ = heightPerMetre;
    return *this;
  }
  const std::vector<engine::Vec3>& points() const { return points_; }

 private:
  static constexpr float kStep = 4;
  static constexpr float kDegToRad = 0.017453292f;
  void Move(float metres, float turn) {
    // the chord of the arc's step, at its middle heading
    heading_ += turn / 2;
    at_ += engine::Vec3(std::sin(heading_), 0, std::cos(heading_)) * metres;
    at_.y += rise_ * metres;
    heading_ += turn / 2;
    points_.push_back(at_);
  }
  engine::Vec3 at_;
  float heading_ = 0;  // radians from +z toward +x
  float rise_ = 0;
  std::vector<engine::Vec3> points_;
};

/// Two 150 m straights joined by hairpins of 12 m radius.
inline Course Hairpins() {
  Pen pen({0, 0, -75});
  pen.Straight(150).Arc(12, -180).Straight(150).Arc(12, -180);
  Course c;
  c.waypoints = pen.points();
  c.waypoints.pop_back();  // back at the start
  c.road = pen.points();
  return c;
}

/// Point to point: S-bends of 25 m, then a tighter pair of 15 m, between straights.
inline Course SBends() {
  Pen pen({0, 0, -170});
  pen.Straight(50).Arc(25, 90).Arc(25, -180).Arc(25, 90).Straight(40).Arc(15, -120).Arc(15, 120).Straight(50);
  Course c;
  c.waypoints = pen.points();
  c.road = pen.points();
  c.loop = false;
  c.limitSeconds = 60;
  return c;
}

/// A loop given only by its corners, as the level files' routes are: right angles and a hairpin
/// made of two corners 30 m apart.
inline Course SparseCorners() {
  Course c;
  c.waypoints = {{0, 0, -150}, {0, 0, 150}, {30, 0, 150}, {30, 0, 0}, {110, 0, 0}, {110, 0, -150}};
  c.road = c.waypoints;
  c.road.push_back(c.waypoints.front());
  c.limitSeconds = 240;
  return c;
}

/// Metres from `p` to the polyline on the ground plane.
inline float OffRoad(const std::vector<engine::Vec3>& road, const engine::Vec3& p) {
  float best = std::numeric_limits<float>::infinity();
  const glm::vec2 q(p.x, p.z);
  for (std::size_t i = 0; i + 1 < road.size(); ++i) {
    const glm::vec2 a(road[i].x, road[i].z), b(road[i + 1].x, road[i + 1].z);
    const float len2 = glm::dot(b - a, b - a);
    const float u = len2 > 0 ? std::clamp(glm::dot(q - a, b - a) / len2, 0.0f, 1.0f) : 0.0f;
    best = std::min(best, glm::distance(q, a + u * (b - a)));
  }
  return best;
}

}  // namespace torvane::platform::testing::ai_courses
