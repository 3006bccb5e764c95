/*
 * Looks over the scene's vehicles at a fixed interval and returns those outside the box. Vehicles
 * inside it that stand upright on their wheels have their pose stored in safe_, one entry per
 * vehicle, overwritten at each look. PutBack hands an AI vehicle to its own driver and sends
 * others to PlacePlayer, which tries the checkpoint, the mission start and the stored pose in that
 * order. The chosen point supplies only x, z and heading when ground is found by a downward ray;
 * the height then comes from the hit.
 */
#include "game/world/world_bounds.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/player_respawn.h"
#include "game/world/world_support.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::Vec3;

namespace {
// Upright enough (the up axis's height) to count as standing on its wheels.
constexpr float kUprightCos = 0.8f;
// How far above a respawn point the ground is looked for, and how far down.
constexpr float kProbeAbove = 5.0f;
// The first ray spans from 5 above the point to 55 below it; a retry gets the full 60 again from
// where it starts.
constexpr float kProbeDepth = 60.0f;

/// The heading-only rotation of `r` (a respawn faces along the road, level).
engine::Quat Level(const engine::Quat& r) {
  // Dropping y takes out the pitch: a forward of (0, -0.6, 0.8) becomes (0, 0, 1) once normalized.
  // A forward pointing almost straight up or down has no heading left, and normalizing it would
  // divide by nearly zero, so +Z stands in.
  Vec3 forward = r * Vec3(0, 0, 1);
  forward.y = 0;
  if (glm::length(forward) < 1e-3f) forward = Vec3(0, 0, 1);
  return world::LookRotation(glm::normalize(forward));
}
}  // namespace

// The faces of the box count as inside. A NaN coordinate fails its comparisons and so counts as
// outside.
bool WorldBounds::Contains(const Vec3& p) const {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// The pointer leads into safe_, so it must not be kept across a push_back.
WorldBounds::Safe* WorldBounds::SafeOf(GameObject* vehicle) {
  for (Safe& s : safe_)
    if (s.vehicle.get() == vehicle) return &s;
  return nullptr;
}

void WorldBounds::FixedUpdate() {
  sinceCheck_ += engine::World::kFixedDeltaTime;
  if (sinceCheck_ < checkInterval) return;
  // Time beyond the interval is dropped, not carried over, so looks are a whole number of physics
  // steps apart.
  sinceCheck_ = 0;
  for (platform::VehicleController* v : engine::FindObjectsOfType<platform::VehicleController>()) {
    GameObject* car = v->gameObject();
    const engine::Rigidbody* body = v->body();
    if (!body || body->isKinematic()) continue;  // being placed: not driving anywhere
    const Vec3 at = car->transform().position();
    if (!Contains(at)) {
      PutBack(*v);
      continue;
    }
    // An up.y above 0.8 means a tilt of less than about 37 degrees. Poses are stored only after
    // the box test has passed, so a stored pose was inside the box when taken.
    if (v->wheelsOnGround() >= 3 && car->transform().up().y > kUprightCos) {
      if (Safe* s = SafeOf(car)) {
        s->position = at;
        s->rotation = car->transform().rotation();
      } else {
        safe_.push_back({engine::Ref<GameObject>(car), at, car->transform().rotation()});
      }
    }
  }
}

void WorldBounds::PutBack(platform::VehicleController& vehicle) {
  GameObject* car = vehicle.gameObject();
  const Vec3 left = car->transform().position();
  // Counts attempts: it goes up even if PlacePlayer then finds no place and leaves the vehicle
  // where it is.
  ++putBack;
  auto* ai = vehicle.GetComponent<platform::VehicleAiDriver>();
  // A vehicle with an AI driver that also reads player input is placed as the player's.
  if (ai && !vehicle.playerInput) {
    Log::Infof("WorldBounds: {} left the world at {}; back to its last waypoint", car->Path(), world::FormatVec3(left));
    ai->Respawn();
    return;
  }
  PlacePlayer(vehicle);
}

void WorldBounds::PlacePlayer(platform::VehicleController& vehicle) {
  GameObject* car = vehicle.gameObject();
  Vec3 to;
  engine::Quat facing;
  bool found = false;
  // The respawn checkpoint it passed last, if it belongs to the running mission (those of the
  // other missions are inactive with their roots).
  if (PlayerRespawn* respawn = PlayerRespawn::RegisteredInstance()) {
    const int i = respawn->currentCheckpoint();
    // The index is -1 until a checkpoint has been recorded, which sends the search on to the
    // mission start.
    if (i >= 0 && i < static_cast<int>(respawn->checkpoints.size()))
      if (GameObject* point = respawn->checkpoints[static_cast<std::size_t>(i)].get(); point && point->activeInHierarchy()) {
        to = point->transform().position();
        facing = point->transform().rotation();
        found = true;
      }
  }
  if (!found)
    if (GamePlayController* gpc = GamePlayController::instance.get()) {
      const int m = gpc->mId;
      // The mission id indexes both lists, so it has to fit each of them.
      if (m >= 0 && m < static_cast<int>(gpc->snowPositions.size()) && m < static_cast<int>(gpc->AllMissions.size()))
        if (GameObject* start = gpc->snowPositions[static_cast<std::size_t>(m)].get())
          if (GameObject* mission = gpc->AllMissions[static_cast<std::size_t>(m)].get(); mission && mission->activeSelf()) {
            to = start->transform().position();
            facing = start->transform().rotation();
            found = true;
          }
    }
  if (!found)
    if (Safe* s = SafeOf(car)) {
      to = s->position;
      facing = s->rotation;
      found = true;
    }
  if (!found) {
    Log::Errorf("WorldBounds: {} left the world at {} and has nowhere to go back to", car->Path(),
                world::FormatVec3(car->transform().position()));
    return;
  }
  // On the ground below the point, on its wheels; vehicles in the way are looked through.
  float ground = to.y - restHeight;
  Vec3 from = to + Vec3(0, kProbeAbove, 0);
  engine::RaycastHit hit;
  for (int tries = 0; tries < 4 && engine::Physics::Raycast(from, {0, -1, 0}, kProbeDepth, engine::Physics::kAllLayers, hit);
       ++tries) {
    if (!hit.rigidbody) {
      ground = hit.point.y;
      break;
    }
    // Starting just under the surface that was hit keeps the next ray from stopping on it again.
    from = hit.point - Vec3(0, 0.01f, 0);
  }
  // With restHeight 0.9 and ground at 2.0 the origin goes to 2.9. When no ray finds ground, the
  // earlier subtraction of restHeight cancels out and the point's own height is used.
  const Vec3 place{to.x, ground + restHeight, to.z};
  Log::Infof("WorldBounds: {} left the world at {}; put back at {}", car->Path(),
             world::FormatVec3(car->transform().position()), world::FormatVec3(place));
  car->transform().SetPosition(place);
  car->transform().SetRotation(Level(facing));
  // Without this the vehicle would keep the speed and spin it left the world with.
  if (engine::Rigidbody* body = vehicle.body()) {
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
}

void WorldBounds::Register(engine::TypeBuilder<WorldBounds>& t) {
  t.Field("min", &WorldBounds::min)
      .Field("max", &WorldBounds::max)
      .Field("restHeight", &WorldBounds::restHeight)
      .Field("checkInterval", &WorldBounds::checkInterval)
      .Field("putBack", &WorldBounds::putBack);
}

}  // namespace torvane::game
