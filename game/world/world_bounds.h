#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {
class VehicleController;
}

namespace torvane::game {

/// The edge of a gameplay scene's drivable world. Barriers stand at its borders; a vehicle that
/// ends below the ground or outside the box anyway is put back on the road: the player's at the
/// respawn checkpoint of the running mission it passed last (else where the mission starts, else
/// where the car last stood on its wheels), an AI driver at the waypoint it reached last. One per
/// gameplay scene, on `/WorldBounds`.
class WorldBounds : public engine::Component {
 public:
  /// Corners of the world box; below min.y counts as under the ground.
  engine::Vec3 min{-600, -10, -600};
  engine::Vec3 max{600, 1000, 600};
  /// A vehicle's origin above the ground when it rests on its wheels.
  float restHeight = 0.9f;
  /// Seconds between looks at the vehicles.
  float checkInterval = 0.2f;
  /// Vehicles put back so far.
  int putBack = 0;

  void FixedUpdate() override;

  /// True when `p` is inside the world box.
  bool Contains(const engine::Vec3& p) const;
  /// Puts the vehicle back on the road now (the rules above).
  void PutBack(platform::VehicleController& vehicle);

  static void Register(engine::TypeBuilder<WorldBounds>& t);

 private:
  struct Safe {
    engine::Ref<engine::GameObject> vehicle;
    engine::Vec3 position;
    engine::Quat rotation;
  };
  Safe* SafeOf(engine::GameObject* vehicle);
  void PlacePlayer(platform::VehicleController& vehicle);

  double sinceCheck_ = 0;
  std::vector<Safe> safe_;
};

}  // namespace torvane::game
