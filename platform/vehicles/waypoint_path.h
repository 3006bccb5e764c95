#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

/// A course as an ordered list of named waypoint objects, driven in list order by the AI and
/// followed by race trackers. Left empty in the scene, the list is the object's children in
/// order, taken when the path wakes.
class WaypointPath : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> waypoints;

  std::size_t count() const { return waypoints.size(); }
  /// Waypoint i, or null when it is out of range or gone.
  engine::GameObject* At(std::size_t i) const;
  /// The world position of waypoint i (the origin when it is missing).
  engine::Vec3 Position(std::size_t i) const;

  void Awake() override;

  static void Register(engine::TypeBuilder<WaypointPath>& t);
};

}  // namespace torvane::platform
