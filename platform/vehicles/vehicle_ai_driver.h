#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

class AiTrack;
class VehicleController;
class WaypointPath;

/// Drives the VehicleController on its object around a WaypointPath, lap after lap. It follows the
/// course as a rounded line (AiTrack), steering by pure pursuit at a point further along it the
/// faster it goes, and plans its speed over the whole line: each bend's speed comes from its radius
/// and the car's own tyre grip (v = √(share · grip · g · r), and no faster than the steering lock
/// reaches the bend), and it brakes early enough for every bend ahead. On a one-waypoint path (a
/// moving quarry) it drives straight at the waypoint instead.
/// A waypoint counts as reached within reachDistance, or once the car has passed it along the line;
/// reaching the last one completes a lap and heads for the first again. Each fixed step it sets the
/// vehicle's driver input; disabled, it leaves a racer standing on its handbrake and gives a
/// player's car back to the player's controls. The same driver serves the AI racers, the police,
/// the runaway and the player's autopilot.
///
/// Recovery (while `recover` is set): a car that wants to move but has stood still for stuckSeconds,
/// last having touched something that does not move (a wall, not another car it is pushing), backs off for reverseSeconds with the wheels turned the other way, then drives at the waypoint
/// again; after respawnAfter back-offs without reaching a waypoint, or once it has lain on its side
/// or roof for flippedSeconds, it is put back on its wheels at the last waypoint it reached (where
/// it started, before the first), facing the waypoint it is driving at.
class VehicleAiDriver : public engine::Component {
 public:
  engine::Ref<WaypointPath> path;
  /// Index of the waypoint being driven at.
  int waypointIndex = 0;
  /// Laps completed since the scene started (or the count was set).
  int lapsCompleted = 0;
  /// The speed it holds where no bend asks for less.
  float cruiseSpeedKmh = 60;
  /// The driver's nerve: the speed it takes a bend of 8 m radius at most (a bend's speed grows as
  /// the root of its radius); the tyres' grip may ask for less. High, the grip alone decides.
  float cornerSpeedKmh = 25;
  /// Metres.
  float reachDistance = 5;
  /// Boosts on the straights (within 10 degrees of the waypoint, under way), as a player chasing a
  /// win would; the vehicle's nitrous rules decide whether there is any left.
  bool useNitrous = false;

  /// Seconds a chaser falls back after it touches another vehicle, so that it can strike again
  /// (braking, which at a standstill backs it away); 0 keeps pressing on what it caught.
  float backOffAfterContact = 0;

  bool recover = true;
  /// Seconds.
  float stuckSeconds = 1.5f;
  float reverseSeconds = 1.5f;
  float flippedSeconds = 2;
  int respawnAfter = 3;
  /// Back-offs and respawns made so far.
  int recoveries = 0;
  int respawns = 0;

  /// Back to the first waypoint (laps are kept).
  void ResetWaypoint();
  /// Puts the car back on its wheels at the last waypoint reached, at rest.
  void Respawn();

  VehicleAiDriver();
  ~VehicleAiDriver() override;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Register(engine::TypeBuilder<VehicleAiDriver>& t);

 private:
  VehicleController* Vehicle() const;
  /// The input that heads for the current waypoint, and whether it asks to move at all.
  struct Aim;
  Aim AimAt(const VehicleController& v, const engine::Vec3& target) const;
  /// Along the line: pursuit steering and the planned speed.
  Aim Follow(const VehicleController& v) const;
  Aim Pedals(const VehicleController& v, float bearing, float steer, float wantedKmh) const;
  Aim Drive(const VehicleController& v, const WaypointPath& p) const;
  /// Metres per second through a bend of this radius, for this car and driver.
  float BendSpeed(const VehicleController& v, float radius) const;
  /// The line laid again when the waypoints moved, and planned again when the car or the driver changed.
  void KeepTrack(const VehicleController& v, const WaypointPath& p);
  /// Where the car is along the line.
  void Locate(const WaypointPath& p);
  bool PassedWaypoint() const;
  void Reached(const engine::Vec3& waypoint);

  enum class Phase { Drive, Reverse, FallBack };
  Phase phase_ = Phase::Drive;
  float stuckTime_ = 0, flippedTime_ = 0, reverseTime_ = 0, fallBackTime_ = 0;
  float reverseSteer_ = 0;
  int triesSinceProgress_ = 0;
  bool pushingABody_ = false;  // the last thing touched has a body: a car being pushed is no wall
  engine::Vec3 reverseFrom_{0, 0, 0};
  bool haveRespawnPoint_ = false;
  engine::Vec3 respawnPoint_{0, 0, 0};

  std::unique_ptr<AiTrack> track_;
  std::vector<engine::Vec3> trackFrom_;  // the waypoints the line was laid through
  std::vector<float> planFor_;           // what the speeds were planned for
  int trackIndex_ = 0;
};

}  // namespace torvane::platform
