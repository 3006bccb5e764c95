#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

class VehicleController;
class WaypointPath;

/// Drives the VehicleController on its object around a WaypointPath, lap after lap: it steers at
/// the current waypoint, holds its cruising speed on the straights and slows for sharp turns.
/// A waypoint counts as reached within reachDistance; reaching the last one completes a lap and
/// heads for the first again. Each fixed step it sets the vehicle's driver input; disabled, it
/// leaves the car standing on its handbrake.
class VehicleAiDriver : public engine::Component {
 public:
  engine::Ref<WaypointPath> path;
  /// Index of the waypoint being driven at.
  int waypointIndex = 0;
  /// Laps completed since the scene started (or the count was set).
  int lapsCompleted = 0;
  float cruiseSpeedKmh = 60;
  /// Speed for a waypoint 90 degrees off the heading; the speed falls toward it with the angle.
  float cornerSpeedKmh = 25;
  /// Metres.
  float reachDistance = 5;

  /// Back to the first waypoint (laps are kept).
  void ResetWaypoint();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

  static void Register(engine::TypeBuilder<VehicleAiDriver>& t);

 private:
  VehicleController* Vehicle() const;
};

}  // namespace torvane::platform
