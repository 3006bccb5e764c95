/*
 * Turns waypoint indexes into objects and world positions, and fills an empty list from the
 * transform's direct children when the component wakes.
 */
#include "platform/vehicles/waypoint_path.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::platform {

using namespace torvane::engine;

GameObject* WaypointPath::At(std::size_t i) const { return i < waypoints.size() ? waypoints[i].get() : nullptr; }

Vec3 WaypointPath::Position(std::size_t i) const {
  const GameObject* w = At(i);
  return w ? w->transform().position() : Vec3(0);
}

void WaypointPath::Awake() {
  if (waypoints.empty()) {
    const Transform& t = transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) waypoints.emplace_back(&t.GetChild(i)->gameObject());
  }
  // Tests the list again after the fill, so the warning is logged when there were no children to
  // take either.
  if (waypoints.empty()) Log::Warningf("WaypointPath on {}: no waypoints (no list and no children)", gameObject()->Path());
}

void WaypointPath::Register(TypeBuilder<WaypointPath>& t) { t.Field("waypoints", &WaypointPath::waypoints); }

namespace {
}

}  // namespace torvane::platform
