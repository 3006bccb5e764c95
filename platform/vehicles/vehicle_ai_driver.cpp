#include "platform/vehicles/vehicle_ai_driver.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
}

VehicleController* VehicleAiDriver::Vehicle() const { return GetComponent<VehicleController>(); }

void VehicleAiDriver::ResetWaypoint() { waypointIndex = 0; }

void VehicleAiDriver::OnEnable() {
  if (!Vehicle()) Log::Errorf("VehicleAiDriver on {}: no VehicleController on the object to drive", gameObject()->Path());
}

void VehicleAiDriver::OnDisable() {
  VehicleInput park;
  park.handbrake = true;
  if (VehicleController* v = Vehicle()) v->SetDriverInput(park);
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
  Vec3 to = p->Position(static_cast<std::size_t>(waypointIndex)) - t.position();
  to.y = 0;
  if (glm::length(to) < reachDistance) {
    if (waypointIndex == n - 1) ++lapsCompleted;
    waypointIndex = (waypointIndex + 1) % n;
    to = p->Position(static_cast<std::size_t>(waypointIndex)) - t.position();
    to.y = 0;
  }

  // The waypoint's bearing in the car's frame: x to the right, z ahead.
  const Vec3 local = glm::inverse(t.rotation()) * to;
  const float bearing = std::atan2(local.x, local.z) * kRadToDeg;
  const float lock = std::max(1.0f, v->maxSteerAngle);
  const float turn = std::min(1.0f, std::fabs(bearing) / 90.0f);
  const float wanted = cruiseSpeedKmh + (cornerSpeedKmh - cruiseSpeedKmh) * turn;
  const float speed = v->forwardSpeedKmh();

  VehicleInput in;
  in.steer = std::clamp(bearing / lock, -1.0f, 1.0f);
  if (speed < wanted) in.throttle = std::clamp((wanted - speed) / 10.0f, 0.3f, 1.0f);
  else if (speed > wanted + 5) in.brake = std::clamp((speed - wanted) / 20.0f, 0.2f, 1.0f);
  v->SetDriverInput(in);
}

void VehicleAiDriver::Register(TypeBuilder<VehicleAiDriver>& t) {
  using A = VehicleAiDriver;
  t.Field("path", &A::path)
      .Field("waypointIndex", &A::waypointIndex)
      .Field("lapsCompleted", &A::lapsCompleted)
      .Field("cruiseSpeedKmh", &A::cruiseSpeedKmh)
      .Field("cornerSpeedKmh", &A::cornerSpeedKmh)
      .Field("reachDistance", &A::reachDistance)
      .Op("ResetWaypoint", &A::ResetWaypoint);
}

namespace {
}

}  // namespace torvane::platform
