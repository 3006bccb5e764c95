#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "platform/vehicles/mobile_control.h"
#include "platform/vehicles/vehicle_input.h"

namespace torvane::platform {

class DashboardButton;
class SteeringWheel;

/// The on-screen driving controls of a scene. It shows the steering controls of the global
/// mobile-control mode (left and right buttons for touch screen, the wheel for steering wheel,
/// neither for gyroscope) and turns what is held into the player's vehicle input. The enabled
/// dashboard enabled last is the one the player's vehicles read.
class Dashboard : public engine::Component {
 public:
  engine::Ref<DashboardButton> gasButton;
  engine::Ref<DashboardButton> brakeButton;
  engine::Ref<DashboardButton> leftButton;
  engine::Ref<DashboardButton> rightButton;
  engine::Ref<DashboardButton> nitrousButton;
  engine::Ref<DashboardButton> handbrakeButton;
  engine::Ref<SteeringWheel> steeringWheel;

  /// The dashboard the player's vehicles read, or null.
  static Dashboard* Current();

  /// What the held controls ask for under the current mode.
  VehicleInput Read() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Register(engine::TypeBuilder<Dashboard>& t);

 private:
  void ShowSteeringControls(MobileControlMode mode);
  bool shown_ = false;
  MobileControlMode shownMode_ = MobileControlMode::TouchScreen;
};

}  // namespace torvane::platform
