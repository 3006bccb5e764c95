#include "platform/vehicles/vehicle_ai_driver.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "platform/vehicles/ai_track.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
// Slower than this (km/h) while asking for speed counts toward being stuck.
constexpr float kStuckKmh = 3;
// A back-off ends early once the car is this far (m) from where it stuck.
constexpr float kBackOffDistance = 4;
// Tilted further than this (up axis below it) the car lies on its side or roof.
constexpr float kUprightCos = 0.3f;
// Boosting: only roughly straight at the waypoint, and once under way.
constexpr float kStraightDegrees = 10;
constexpr float kBoostFromKmh = 40;
// A respawned car is dropped from this high above the ground (m), onto its wheels.
constexpr float kDropHeight = 1.0f;
constexpr float kGravity = 9.81f;
// The share of the tyres' grip the plan spends in a bend, and on the brakes ahead of one; the rest
// is the margin for bumps, slopes and a line not quite kept.
constexpr float kCornerGripShare = 0.8f;
constexpr float kBrakeGripShare = 0.6f;
// Past this grip a car rolls over in a bend before its tyres let go.
constexpr float kGripCap = 1.4f;
// The radius at which cornerSpeedKmh holds (m).
constexpr float kNerveRadius = 8;
// The steering lock a bend needs, with room to correct.
constexpr float kLockMargin = 1.15f;
constexpr float kLockMarginAtTop = 0.35f;
// Pure pursuit: the point aimed at lies this far ahead (m), the further the faster.
constexpr float kLookAheadMin = 5;
constexpr float kLookAheadSeconds = 0.7f;
constexpr float kLookAheadMax = 45;
// Further off the line than this (m), the arc back onto it is a bend of its own to slow for.
constexpr float kOffLineMetres = 3;
// The slowest it plans for (km/h): slower, a braking car would select reverse.
constexpr float kCrawlKmh = 14;
// A waypoint is passed along the line only this close to it (m).
constexpr float kOnLineMetres = 10;
// A waypoint counts as passed up to this many samples (metres) beyond it.
constexpr int kPassWindow = 30;
}  // namespace

struct VehicleAiDriver::Aim {
  VehicleInput input;
  float bearing;  // degrees, positive to the right
  float wantedKmh;
};

VehicleAiDriver::VehicleAiDriver() = default;
VehicleAiDriver::~VehicleAiDriver() = default;

VehicleController* VehicleAiDriver::Vehicle() const { return GetComponent<VehicleController>(); }

void VehicleAiDriver::ResetWaypoint() { waypointIndex = 0; }

void VehicleAiDriver::OnEnable() {
  if (!Vehicle()) Log::Errorf("VehicleAiDriver on {}: no VehicleController on the object to drive", gameObject()->Path());
}

void VehicleAiDriver::OnDisable() {
  phase_ = Phase::Drive;
  stuckTime_ = flippedTime_ = 0;
  VehicleController* v = Vehicle();
  if (!v) return;
  // an autopilot switched off hands the car back to the player
  if (v->playerInput) {
    v->ClearDriverInput();
    return;
  }
  VehicleInput park;
  park.handbrake = true;
  v->SetDriverInput(park);
}

VehicleAiDriver::Aim VehicleAiDriver::AimAt(const VehicleController& v, const Vec3& target) const {
  const Transform& t = transform();
  Vec3 to = target - t.position();
  to.y = 0;
  // The waypoint's bearing in the car's frame: x to the right, z ahead.
  const Vec3 local = glm::inverse(t.rotation()) * to;
  const float bearing = std::atan2(local.x, local.z) * kRadToDeg;
  const float lock = std::max(1.0f, v.maxSteerAngle);
  const float turn = std::min(1.0f, std::fabs(bearing) / 90.0f);
  float wanted = cruiseSpeedKmh + (cornerSpeedKmh - cruiseSpeedKmh) * turn;
  // No faster than the tyres can turn the car onto the waypoint: the circle through it has radius
  // d / (2 sin bearing); beyond that speed the car would circle the waypoint for ever.
  const float distance = glm::length(to);
  const float sine = std::fabs(std::sin(bearing / kRadToDeg));
  if (sine > 0.05f && v.frictionSlip > 0) {
    const float radius = distance / (2 * sine);
    wanted = std::min(wanted, std::max(15.0f, std::sqrt(0.8f * v.frictionSlip * 9.81f * radius) * 3.6f));
  }
  const float speed = v.forwardSpeedKmh();
  Aim aim{{}, bearing, wanted};
  aim.input.steer = std::clamp(bearing / lock, -1.0f, 1.0f);
  if (speed < wanted) aim.input.throttle = std::clamp((wanted - speed) / 10.0f, 0.3f, 1.0f);
  else if (speed > wanted + 5) aim.input.brake = std::clamp((speed - wanted) / 20.0f, 0.2f, 1.0f);
  if (useNitrous && std::fabs(bearing) < kStraightDegrees && speed > kBoostFromKmh) {
    aim.input.boost = 1;
    aim.input.throttle = 1;
  }
  return aim;
}

float VehicleAiDriver::BendSpeed(const VehicleController& v, float radius) const {
  if (!std::isfinite(radius)) return std::numeric_limits<float>::infinity();
  const float grip = v.frictionSlip > 0 ? std::min(v.frictionSlip, kGripCap) : 1.0f;
  float lateral = kCornerGripShare * grip * kGravity;
  if (cornerSpeedKmh > 0) {
    const float nerve = cornerSpeedKmh / 3.6f;
    lateral = std::min(lateral, nerve * nerve / kNerveRadius);
  }
  float fast = std::sqrt(lateral * radius);
  // The wheels' lock narrows with speed: no faster than it still reaches round the bend, with room
  // to correct that grows with speed (near its top speed a car wanders on the last of its lock).
  const float bendLock = std::atan(v.wheelbase() / radius) * kRadToDeg;
  const float top = std::max(1.0f, v.maxSpeedKmh) / 3.6f;
  const auto reaches = [&](float speed) {
    return v.steerLock(speed) >= bendLock * (kLockMargin + kLockMarginAtTop * std::min(1.0f, speed / top));
  };
  if (reaches(fast)) return fast;
  float slow = 0;
  for (int i = 0; i < 14; ++i) {
    const float mid = 0.5f * (slow + fast);
    (reaches(mid) ? slow : fast) = mid;
  }
  return slow;
}

void VehicleAiDriver::KeepTrack(const VehicleController& v, const WaypointPath& p) {
  if (!track_) track_ = std::make_unique<AiTrack>();
  const std::size_t n = p.count();
  bool moved = trackFrom_.size() != n;
  for (std::size_t i = 0; i < n && !moved; ++i) moved = glm::distance(trackFrom_[i], p.Position(i)) > 0.5f;
  if (moved) {
    trackFrom_.resize(n);
    for (std::size_t i = 0; i < n; ++i) trackFrom_[i] = p.Position(i);
    track_->Build(trackFrom_);
    planFor_.clear();
  }
  const Rigidbody* rb = v.body();
  const float mass = rb && rb->mass() > 0 ? rb->mass() : 1200.0f;
  const std::vector<float> key{cornerSpeedKmh, cruiseSpeedKmh, v.frictionSlip, v.brakeForce, mass, v.maxSpeedKmh,
                               v.maxSteerAngle, v.highSpeedSteerAngle, v.wheelbase(), useNitrous ? v.nitrousSpeedBonusKmh : 0.0f};
  if (key == planFor_) return;
  planFor_ = key;
  AiTrack::Car car;
  car.bendSpeed = [this, &v](float r) { return BendSpeed(v, r); };
  // the brakes stop the car as hard as their force, or the tyres, allow
  const float grip = v.frictionSlip > 0 ? std::min(v.frictionSlip, kGripCap) : 1.0f;
  const float brakes = v.brakeForce * static_cast<float>(std::max<std::size_t>(1, v.wheels().size())) / mass;
  car.brakeDecel = kBrakeGripShare * std::min(brakes, grip * kGravity);
  car.topSpeed = std::max(cruiseSpeedKmh, v.maxSpeedKmh + (useNitrous ? v.nitrousSpeedBonusKmh : 0.0f)) / 3.6f + 5;
  track_->Plan(car);
}

void VehicleAiDriver::Locate(const WaypointPath& p) {
  // Only on the stretch that leads to the waypoint being driven at (and a little past it): where a
  // course doubles back over itself, the line's other pass lies just as near.
  const AiTrack& track = *track_;
  const int n = static_cast<int>(p.count());
  const int from = track.WaypointSample((waypointIndex + n - 1) % n);
  const int to = track.WaypointSample(waypointIndex);
  // (the way back from a point-to-point course's end runs back over the course itself)
  const int past = track.pointToPoint() && waypointIndex == n - 1 ? 0 : kPassWindow;
  trackIndex_ = track.Nearest(transform().position(), from, 0, track.Ahead(from, to) + past);
}

bool VehicleAiDriver::PassedWaypoint() const {
  const AiTrack& track = *track_;
  const int mark = track.WaypointSample(waypointIndex);
  const Vec3 at = transform().position();
  // the waypoint's place on the line, where a rounded corner passes it
  const Vec3& corner = track[mark].position;
  if (std::hypot(corner.x - at.x, corner.z - at.z) < reachDistance) return true;
  const int beyond = track.Ahead(mark, trackIndex_);
  const Vec3& on = track[trackIndex_].position;
  return beyond >= 1 && beyond <= kPassWindow && std::hypot(on.x - at.x, on.z - at.z) < kOnLineMetres;
}

VehicleAiDriver::Aim VehicleAiDriver::Pedals(const VehicleController& v, float bearing, float steer, float wantedKmh) const {
  const float speed = v.forwardSpeedKmh();
  const bool boostable = useNitrous && v.nitrousReserve() > 5;
  const float ceiling = cruiseSpeedKmh + (boostable ? v.nitrousSpeedBonusKmh : 0.0f);
  const float goal = std::min(wantedKmh, ceiling);
  Aim aim{{}, bearing, goal};
  aim.input.steer = std::clamp(steer, -1.0f, 1.0f);
  // braking hard with the wheels turned asks the tyres for more than they have: ease off the pedal
  if (speed > wantedKmh + 2)
    aim.input.brake = std::clamp((speed - wantedKmh) / 8.0f, 0.2f, 1.0f) * (1 - 0.5f * std::min(1.0f, std::fabs(steer)));
  else if (speed < goal) aim.input.throttle = std::clamp((goal - speed) / 6.0f + 0.1f, 0.0f, 1.0f);
  // boost where the plan wants more speed than the car has, roughly straight and under way
  if (boostable && std::fabs(bearing) < kStraightDegrees && speed > kBoostFromKmh && wantedKmh > speed + 10 &&
      speed >= cruiseSpeedKmh - 10) {
    aim.input.boost = 1;
    aim.input.throttle = 1;
  }
  return aim;
}

VehicleAiDriver::Aim VehicleAiDriver::Follow(const VehicleController& v) const {
  const AiTrack& track = *track_;
  const Transform& t = transform();
  const Vec3 at = t.position();
  const float speed = v.forwardSpeedKmh() / 3.6f;
  const float look = std::clamp(kLookAheadMin + kLookAheadSeconds * std::fabs(speed), kLookAheadMin, kLookAheadMax);
  // a point-to-point course ends at its last waypoint: the way back is no place to aim at yet
  const int last = static_cast<int>(trackFrom_.size()) - 1;
  const int stop = track.pointToPoint() && waypointIndex == last ? track.WaypointSample(last) : -1;
  Vec3 to = track[track.PointAhead(at, trackIndex_, look, stop)].position - at;
  to.y = 0;
  const Vec3 local = glm::inverse(t.rotation()) * to;
  const float alpha = std::atan2(local.x, local.z);
  // the arc from the car through the aimed point: curvature 2 sin(alpha) / distance
  const float curvature = 2 * std::sin(alpha) / std::max(1.0f, glm::length(to));
  const float wheel = std::atan(v.wheelbase() * curvature) * kRadToDeg;
  const float lock = std::max(1.0f, v.steerLock(speed));
  float steer = wheel / lock;
  if (std::fabs(alpha) > 1.5707964f) steer = alpha > 0 ? 1.0f : -1.0f;  // aimed behind: full lock round
  // the plan's speed here and a few metres on, and no faster than the arc being driven allows
  float wanted = std::numeric_limits<float>::infinity();
  for (int k = 0; k <= 3; ++k) wanted = std::min(wanted, track[trackIndex_ + k].speed);
  const Vec3& on = track[trackIndex_].position;
  if (std::hypot(on.x - at.x, on.z - at.z) > kOffLineMetres && std::fabs(curvature) > 1e-4f)
    wanted = std::min(wanted, BendSpeed(v, 1 / std::fabs(curvature)));
  return Pedals(v, alpha * kRadToDeg, steer, std::max(kCrawlKmh, wanted * 3.6f));
}

VehicleAiDriver::Aim VehicleAiDriver::Drive(const VehicleController& v, const WaypointPath& p) const {
  if (track_ && !track_->empty() && p.count() >= 2) return Follow(v);
  return AimAt(v, p.Position(static_cast<std::size_t>(waypointIndex)));
}

void VehicleAiDriver::OnCollisionEnter(const Collision& collision) {
  pushingABody_ = collision.rigidbody != nullptr;
  // a chaser that struck a vehicle lets go of it, to come at it again
  if (pushingABody_ && backOffAfterContact > 0 && enabled() && phase_ == Phase::Drive && !collision.rigidbody->isKinematic()) {
    phase_ = Phase::FallBack;
    fallBackTime_ = 0;
  }
}

void VehicleAiDriver::Reached(const Vec3& waypoint) {
  respawnPoint_ = waypoint;
  haveRespawnPoint_ = true;
  triesSinceProgress_ = 0;
}

void VehicleAiDriver::Respawn() {
  const WaypointPath* p = path.get();
  const Transform& t = transform();
  const Vec3 at = haveRespawnPoint_ ? respawnPoint_ : t.position();
  Vec3 ahead = p && p->count() > 0 ? p->Position(static_cast<std::size_t>(std::clamp(waypointIndex, 0, static_cast<int>(p->count()) - 1))) - at
                                   : t.forward();
  ahead.y = 0;
  if (glm::length(ahead) < 1e-3f) ahead = Vec3(0, 0, 1);
  float ground = at.y;
  RaycastHit hit;
  if (Physics::Raycast(at + Vec3(0, 5, 0), {0, -1, 0}, 20, Physics::kAllLayers, hit) && hit.rigidbody == nullptr) ground = hit.point.y;
  transform().SetPosition({at.x, ground + kDropHeight, at.z});
  transform().SetRotation(glm::angleAxis(std::atan2(ahead.x, ahead.z), Vec3(0, 1, 0)));
  if (Rigidbody* rb = GetComponent<Rigidbody>()) {
    rb->SetVelocity(Vec3(0));
    rb->SetAngularVelocity(Vec3(0));
  }
  phase_ = Phase::Drive;
  stuckTime_ = flippedTime_ = 0;
  triesSinceProgress_ = 0;
  ++respawns;
  Log::Infof("VehicleAiDriver on {}: respawned at {:.1f}, {:.1f}, {:.1f}", gameObject()->Path(), at.x, ground, at.z);
}

void VehicleAiDriver::FixedUpdate() {
  VehicleController* v = Vehicle();
  if (!v) return;
  const WaypointPath* p = path.get();
  if (!p || p->count() == 0) {
    VehicleInput park;
    park.handbrake = true;
    v->SetDriverInput(park);
    return;
  }
  const int n = static_cast<int>(p->count());
  if (waypointIndex < 0 || waypointIndex >= n) waypointIndex = 0;
  const Transform& t = transform();
  if (!haveRespawnPoint_) {
    respawnPoint_ = t.position();
    haveRespawnPoint_ = true;
  }

  if (n >= 2) KeepTrack(*v, *p);
  const bool onLine = n >= 2 && track_ && !track_->empty();
  if (onLine) Locate(*p);
  Vec3 to = p->Position(static_cast<std::size_t>(waypointIndex)) - t.position();
  to.y = 0;
  if (glm::length(to) < reachDistance || (onLine && PassedWaypoint())) {
    Reached(p->Position(static_cast<std::size_t>(waypointIndex)));
    if (waypointIndex == n - 1) ++lapsCompleted;
    waypointIndex = (waypointIndex + 1) % n;
    if (phase_ == Phase::Reverse) phase_ = Phase::Drive;
  }
  Aim aim = Drive(*v, *p);

  // Time only counts while the car may drive: not during a countdown, a kinematic placement or a pause.
  const Rigidbody* rb = v->body();
  const bool free = recover && v->controlEnabled && rb && !rb->isKinematic();
  const float dt = static_cast<float>(World::kFixedDeltaTime);
  if (free) {
    flippedTime_ = t.up().y < kUprightCos ? flippedTime_ + dt : 0.0f;
    if (flippedTime_ >= flippedSeconds) {
      Respawn();
      if (onLine) Locate(*p);
      aim = Drive(*v, *p);
    } else if (phase_ == Phase::Drive && flippedTime_ == 0) {
      const bool wantsToMove = aim.input.throttle > 0 && aim.wantedKmh > kStuckKmh;
      stuckTime_ = wantsToMove && std::fabs(v->forwardSpeedKmh()) < kStuckKmh ? stuckTime_ + dt : 0.0f;
      // a chaser pressing on the car it caught keeps pressing
      if (pushingABody_) stuckTime_ = 0;
      if (stuckTime_ >= stuckSeconds) {
        stuckTime_ = 0;
        if (triesSinceProgress_ >= respawnAfter) {
          Respawn();
          if (onLine) Locate(*p);
          aim = Drive(*v, *p);
        } else {
          ++triesSinceProgress_;
          ++recoveries;
          phase_ = Phase::Reverse;
          reverseTime_ = 0;
          reverseFrom_ = t.position();
          // backing with the wheels turned away from the waypoint swings the nose toward it
          reverseSteer_ = aim.bearing >= 0 ? -1.0f : 1.0f;
        }
      }
    }
  }
  if (phase_ == Phase::FallBack) {
    fallBackTime_ += dt;
    if (fallBackTime_ >= backOffAfterContact) {
      phase_ = Phase::Drive;
    } else {
      VehicleInput back;
      back.brake = 1;  // slows a moving car; at a standstill it backs away
      v->SetDriverInput(back);
      return;
    }
  }
  if (phase_ == Phase::Reverse) {
    reverseTime_ += dt;
    if (reverseTime_ >= reverseSeconds || glm::distance(t.position(), reverseFrom_) > kBackOffDistance) {
      phase_ = Phase::Drive;
    } else {
      VehicleInput back;
      back.brake = 1;  // at a standstill the brake pedal selects reverse, then drives backwards
      back.steer = reverseSteer_;
      v->SetDriverInput(back);
      return;
    }
  }
  v->SetDriverInput(aim.input);
}

void VehicleAiDriver::Register(TypeBuilder<VehicleAiDriver>& t) {
  using A = VehicleAiDriver;
  t.Field("path", &A::path)
      .Field("waypointIndex", &A::waypointIndex)
      .Field("lapsCompleted", &A::lapsCompleted)
      .Field("cruiseSpeedKmh", &A::cruiseSpeedKmh)
      .Field("cornerSpeedKmh", &A::cornerSpeedKmh)
      .Field("reachDistance", &A::reachDistance)
      .Field("useNitrous", &A::useNitrous)
      .Field("backOffAfterContact", &A::backOffAfterContact)
      .Field("recover", &A::recover)
      .Field("stuckSeconds", &A::stuckSeconds)
      .Field("reverseSeconds", &A::reverseSeconds)
      .Field("flippedSeconds", &A::flippedSeconds)
      .Field("respawnAfter", &A::respawnAfter)
      .Field("recoveries", &A::recoveries)
      .Field("respawns", &A::respawns)
      .Op("ResetWaypoint", &A::ResetWaypoint)
      .Op("Respawn", &A::Respawn);
}

}  // namespace torvane::platform
