#include "platform/vehicles/ai_track.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace torvane::platform {

using engine::Vec3;

namespace {
constexpr float kSpacing = 1;  // metres between samples
// A corner of the list is rounded into an arc that stays within this many metres of both legs'
// lines, so that the car keeps to a road laid along them, and takes at most half of either leg.
constexpr float kCutMetres = 3;
constexpr int kCircleSpan = 4;  // samples either side of the circle that reads a radius
constexpr int kCrestSpan = 15;  // samples either side of a height's bend
constexpr float kGravity = 9.81f;
// Over a crest the wheels keep some load: v² ≤ share · g · R.
constexpr float kCrestShare = 0.7f;
constexpr float kInf = std::numeric_limits<float>::infinity();

float Flat(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

/// From a toward b, b left out.
void Straight(const Vec3& a, const Vec3& b, std::vector<Vec3>& out) {
  const float length = Flat(a, b);
  if (length < 1e-3f) return;
  const int steps = std::max(1, static_cast<int>(std::ceil(length / kSpacing)));
  for (int k = 0; k < steps; ++k) out.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)));
}

/// The rounding of one corner: the arc from `in` to `out` about `centre`.
struct Fillet {
  Vec3 in{0}, out{0}, centre{0};
  float radius = 0, angle = 0, side = 0;  // side: +1 turning right (clockwise seen from above), -1 left
};

Fillet Round(const Vec3& before, const Vec3& at, const Vec3& after, bool allowed) {
  Fillet f;
  f.in = f.out = at;
  const float lengthIn = Flat(before, at), lengthOut = Flat(at, after);
  if (!allowed || lengthIn < 1e-3f || lengthOut < 1e-3f) return f;
  const glm::vec2 dIn = glm::vec2(at.x - before.x, at.z - before.z) / lengthIn;
  const glm::vec2 dOut = glm::vec2(after.x - at.x, after.z - at.z) / lengthOut;
  const float cross = dIn.x * dOut.y - dIn.y * dOut.x;
  const float turn = std::atan2(std::fabs(cross), glm::dot(dIn, dOut));
  if (turn < 0.01f) return f;
  const float half = turn / 2;
  const float radius = std::min(kCutMetres / (1 - std::cos(half)), 0.5f * std::min(lengthIn, lengthOut) / std::tan(half));
  const float cut = radius * std::tan(half);
  f.radius = radius;
  f.angle = turn;
  f.side = cross > 0 ? -1.0f : 1.0f;
  f.in = at - Vec3(dIn.x, 0, dIn.y) * cut;
  f.in.y = before.y + (at.y - before.y) * (1 - cut / lengthIn);
  f.out = at + Vec3(dOut.x, 0, dOut.y) * cut;
  f.out.y = at.y + (after.y - at.y) * (cut / lengthOut);
  // the centre lies on the inside of the turn, square to the leg in
  const glm::vec2 inward = cross > 0 ? glm::vec2(-dIn.y, dIn.x) : glm::vec2(dIn.y, -dIn.x);
  f.centre = Vec3(f.in.x + inward.x * radius, 0, f.in.z + inward.y * radius);
  return f;
}

/// Along a fillet's arc, its end left out.
void Arc(const Fillet& f, std::vector<Vec3>& out) {
  if (f.radius <= 0) return;
  const int steps = std::max(1, static_cast<int>(std::ceil(f.radius * f.angle / kSpacing)));
  const float x = f.in.x - f.centre.x, z = f.in.z - f.centre.z;
  for (int k = 0; k < steps; ++k) {
    const float share = static_cast<float>(k) / static_cast<float>(steps);
    // turning right is clockwise seen from above: a negative angle about +y in (x, z)
    const float a = -f.side * f.angle * share;
    const float c = std::cos(a), s = std::sin(a);
    out.emplace_back(f.centre.x + c * x - s * z, f.in.y + (f.out.y - f.in.y) * share, f.centre.z + s * x + c * z);
  }
}
}  // namespace

int AiTrack::Wrap(int i) const {
  const int n = size();
  return n == 0 ? 0 : ((i % n) + n) % n;
}

void AiTrack::Build(const std::vector<Vec3>& waypoints) {
  samples_.clear();
  waypointSample_.assign(waypoints.size(), 0);
  pointToPoint_ = false;
  const std::size_t n = waypoints.size();
  if (n < 2) return;
  float longest = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) longest = std::max(longest, Flat(waypoints[i], waypoints[i + 1]));
  // Point to point: the way back is far longer than the legs, or longer and turning back on the
  // course at its end or its start (a loop whose last leg was left long goes on the way it went).
  const auto heading = [&](std::size_t a, std::size_t b) {
    const float d = Flat(waypoints[a], waypoints[b]);
    return d > 1e-3f ? glm::vec2(waypoints[b].x - waypoints[a].x, waypoints[b].z - waypoints[a].z) / d : glm::vec2(0);
  };
  const glm::vec2 back = heading(n - 1, 0);
  const bool turnsBack = glm::dot(heading(n - 2, n - 1), back) < 0 || glm::dot(back, heading(0, 1)) < 0;
  const float closing = Flat(waypoints[n - 1], waypoints[0]);
  pointToPoint_ = n >= 3 && closing > 1.5f * longest && (closing > 4 * longest || turnsBack);

  // Every corner rounded but, on a point-to-point course, its start and its end (the way back
  // from the end is a straight of its own).
  std::vector<Fillet> fillets(n);
  for (std::size_t i = 0; i < n; ++i)
    fillets[i] = Round(waypoints[(i + n - 1) % n], waypoints[i], waypoints[(i + 1) % n],
                       !pointToPoint_ || (i != 0 && i != n - 1));
  std::vector<Vec3> p;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t first = p.size();
    Arc(fillets[i], p);
    waypointSample_[i] = static_cast<int>(first + (p.size() - first) / 2);
    Straight(fillets[i].out, fillets[(i + 1) % n].in, p);
  }
  if (p.size() < 2) {
    samples_.clear();
    return;
  }
  endSample_ = waypointSample_[n - 1];

  samples_.resize(p.size());
  const int m = size();
  float along = 0;
  for (int i = 0; i < m; ++i) {
    Sample& s = samples_[static_cast<std::size_t>(i)];
    s.position = p[static_cast<std::size_t>(i)];
    s.distance = along;
    along += Flat(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(Wrap(i + 1))]);
  }
  for (int i = 0; i < m; ++i) {
    Sample& s = samples_[static_cast<std::size_t>(i)];
    const Vec3& a = p[static_cast<std::size_t>(Wrap(i - kCircleSpan))];
    const Vec3& b = p[static_cast<std::size_t>(i)];
    const Vec3& c = p[static_cast<std::size_t>(Wrap(i + kCircleSpan))];
    // the circle through three samples: R = |ab| |bc| |ca| / (2 |ab × ac|)
    const float cross = (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
    const float sides = Flat(a, b) * Flat(b, c) * Flat(c, a);
    s.radius = std::fabs(cross) > 1e-6f * std::max(1.0f, sides) ? sides / (2 * std::fabs(cross)) : kInf;
    const Vec3& ahead = p[static_cast<std::size_t>(Wrap(i + 1))];
    const float run = Flat(b, ahead);
    s.slope = run > 1e-3f ? (ahead.y - b.y) / run : 0.0f;
    // a road's vertical curves are long: read them over a span that does not take the kink between
    // two sparse waypoints for a sharp crest
    const Vec3& before = p[static_cast<std::size_t>(Wrap(i - kCrestSpan))];
    const Vec3& after = p[static_cast<std::size_t>(Wrap(i + kCrestSpan))];
    const float d1 = Flat(before, b), d2 = Flat(b, after);
    const float bend = d1 > 1e-3f && d2 > 1e-3f ? 2 * ((after.y - b.y) / d2 - (b.y - before.y) / d1) / (d1 + d2) : 0.0f;
    s.crestRadius = bend < -1e-4f ? 1 / -bend : kInf;
  }
  // A point-to-point course has no bend or crest at its ends: the start and the turn onto the way back.
  if (pointToPoint_) {
    for (int i = 0; i < m; ++i) {
      Sample& s = samples_[static_cast<std::size_t>(i)];
      if (i <= kCircleSpan + 2 || i >= endSample_ - kCircleSpan - 2) s.radius = kInf;
      if (i <= kCrestSpan || i >= endSample_ - kCrestSpan) s.crestRadius = kInf;
    }
  }
  // the tightest circle nearby, so that a bend is not read as wider between two samples
  std::vector<float> radius(samples_.size());
  for (int i = 0; i < m; ++i) {
    float r = kInf;
    for (int k = -2; k <= 2; ++k) r = std::min(r, samples_[static_cast<std::size_t>(Wrap(i + k))].radius);
    radius[static_cast<std::size_t>(i)] = r;
  }
  for (int i = 0; i < m; ++i) samples_[static_cast<std::size_t>(i)].radius = radius[static_cast<std::size_t>(i)];
}

void AiTrack::Plan(const Car& car) {
  const int m = size();
  if (m == 0) return;
  for (Sample& s : samples_) {
    float v = car.topSpeed;
    if (std::isfinite(s.radius) && car.bendSpeed) v = std::min(v, car.bendSpeed(s.radius));
    if (std::isfinite(s.crestRadius)) v = std::min(v, std::sqrt(kCrestShare * kGravity * s.crestRadius));
    s.speed = std::max(0.0f, v);
  }
  // Back from every bend: the speed from which the car brakes down to it in time. Twice round,
  // as the line loops.
  for (int round = 0; round < 2; ++round) {
    for (int i = m - 1; i >= 0; --i) {
      Sample& s = samples_[static_cast<std::size_t>(i)];
      const Sample& next = samples_[static_cast<std::size_t>(Wrap(i + 1))];
      const float d = Flat(s.position, next.position);
      // a downhill run takes some of the brakes' pull
      const float decel = std::max(0.5f, car.brakeDecel + kGravity * s.slope);
      s.speed = std::min(s.speed, std::sqrt(next.speed * next.speed + 2 * decel * d));
    }
  }
}

int AiTrack::Nearest(const Vec3& p, int from, int back, int ahead) const {
  int best = Wrap(from);
  float bestD = kInf;
  const int span = std::min(back + ahead, size() - 1);
  for (int k = 0; k <= span; ++k) {
    const int i = Wrap(from - back + k);
    const Vec3& q = samples_[static_cast<std::size_t>(i)].position;
    const float d = (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

int AiTrack::PointAhead(const Vec3& p, int from, float metres, int stop) const {
  for (int k = 0; k < size(); ++k) {
    const int i = Wrap(from + k);
    if (i == stop || Flat(p, samples_[static_cast<std::size_t>(i)].position) >= metres) return i;
  }
  return Wrap(from);
}

}  // namespace torvane::platform
