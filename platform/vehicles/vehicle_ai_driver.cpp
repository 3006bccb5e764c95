#include "platform/vehicles/vehicle_ai_driver.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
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
}  // namespace

struct VehicleAiDriver::Aim {
  VehicleInput input;
  float bearing;  // degrees, positive to the right
  float wantedKmh;
};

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

  Vec3 to = p->Position(static_cast<std::size_t>(waypointIndex)) - t.position();
  to.y = 0;
  if (glm::length(to) < reachDistance) {
    Reached(p->Position(static_cast<std::size_t>(waypointIndex)));
    if (waypointIndex == n - 1) ++lapsCompleted;
    waypointIndex = (waypointIndex + 1) % n;
    if (phase_ == Phase::Reverse) phase_ = Phase::Drive;
  }
  Aim aim = AimAt(*v, p->Position(static_cast<std::size_t>(waypointIndex)));

  // Time only counts while the car may drive: not during a countdown, a kinematic placement or a pause.
  const Rigidbody* rb = v->body();
  const bool free = recover && v->controlEnabled && rb && !rb->isKinematic();
  const float dt = static_cast<float>(World::kFixedDeltaTime);
  if (free) {
    flippedTime_ = t.up().y < kUprightCos ? flippedTime_ + dt : 0.0f;
    if (flippedTime_ >= flippedSeconds) {
      Respawn();
      aim = AimAt(*v, p->Position(static_cast<std::size_t>(waypointIndex)));
    } else if (phase_ == Phase::Drive && flippedTime_ == 0) {
      const bool wantsToMove = aim.input.throttle > 0 && aim.wantedKmh > kStuckKmh;
      stuckTime_ = wantsToMove && std::fabs(v->forwardSpeedKmh()) < kStuckKmh ? stuckTime_ + dt : 0.0f;
      // a chaser pressing on the car it caught keeps pressing
      if (pushingABody_) stuckTime_ = 0;
      if (stuckTime_ >= stuckSeconds) {
        stuckTime_ = 0;
        if (triesSinceProgress_ >= respawnAfter) {
          Respawn();
          aim = AimAt(*v, p->Position(static_cast<std::size_t>(waypointIndex)));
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
