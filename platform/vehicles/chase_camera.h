#pragma once
#include <functional>

#include "engine/core/math.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "platform/vehicles/hook_list.h"

namespace torvane::platform {

/// The driving camera: follows its target vehicle from behind (or from the hood, overhead or
/// orbiting it, by mode) and widens its Camera's field of view with speed, from minFieldOfView
/// at a standstill to maxFieldOfView at fovFullSpeedKmh. Behind the car it rides at a fixed
/// place relative to the car, drawn in as the view widens so that the car keeps its size on
/// screen, and swings round after the car's heading. With autoReverse set, a vehicle in
/// reverse gear is followed from its front, so the player sees where it is going.
///
/// ChangeMode steps modeSwitchCount on (wrapping after the last mode) and takes that mode.
/// SetTarget runs the target hooks after the target has changed; the game adds its own rules
/// there.
class ChaseCamera : public engine::Component {
 public:
  enum class Mode { Chase, Hood, Bumper, Overhead, Orbit };
  static constexpr int kModeCount = 5;

  Mode mode = Mode::Chase;
  /// Which mode ChangeMode took last, 0..kModeCount-1.
  int modeSwitchCount = 0;
  /// Degrees.
  float minFieldOfView = 55;
  float maxFieldOfView = 70;
  float fovFullSpeedKmh = 150;
  bool autoReverse = false;
  /// Chase mode: metres behind and above the target, and the height looked at.
  float distance = 6.5f;
  float height = 2.2f;
  float lookHeight = 1;
  /// How quickly the camera catches up, per second: the chase view with the car's heading, the
  /// overhead and orbit views with their spot.
  float followSharpness = 6;
  /// Overhead mode: metres above the target.
  float overheadHeight = 18;
  /// Orbit mode: degrees per second around the target.
  float orbitSpeed = 20;

  engine::GameObject* target() const { return target_.get(); }
  engine::Ref<engine::GameObject> targetRef() const { return target_; }
  /// Follows `vehicle` from now on and runs the target hooks; null stops following.
  void SetTarget(engine::GameObject* vehicle);
  void SetTargetRef(engine::Ref<engine::GameObject> vehicle) { SetTarget(vehicle.get()); }
  void ChangeMode();

  /// Runs after every SetTarget with the new target (possibly null).
  int AddTargetHook(const engine::Component& owner, std::function<void(engine::GameObject*)> fn) {
    return targetHooks_.Add(owner, std::move(fn));
  }
  void RemoveTargetHook(int id) { targetHooks_.Remove(id); }

  /// Moves the camera to where it should be now, without easing (after a cut or a respawn).
  void Snap();

  void LateUpdate() override;

  static void Register(engine::TypeBuilder<ChaseCamera>& t);

 private:
  void FollowPlayerVehicle();
  /// Where the camera should be and what it looks at, for the current mode.
  bool Goal(engine::Vec3& position, engine::Quat& rotation) const;

  /// Level, unit: where the target points (backwards in reverse with autoReverse).
  engine::Vec3 Heading() const;
  /// Distance factor that keeps the target's size as the field of view widens from its minimum.
  float SizeKeepingScale() const;

  engine::Ref<engine::GameObject> target_;
  float orbitAngle_ = 0;
  float yaw_ = 0;  // radians about y: the heading the chase view has turned to
  bool haveYaw_ = false;
  HookList<engine::GameObject*> targetHooks_;
};

}  // namespace torvane::platform
