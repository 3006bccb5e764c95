/*
 * Turns the on-screen buttons, wheel and tilt into one VehicleInput and shows the steering
 * controls that suit the global mode. OnEnable and OnDisable maintain the current dashboard, which
 * PlayerControls::Read looks up and polls through Read. Read computes its result afresh from the
 * controls on each call, while Update deals with visibility alone.
 */
#include "platform/vehicles/dashboard.h"

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder.h"

#include "platform/vehicles/dashboard_button.h"
#include "platform/vehicles/steering_wheel.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {

engine::ClassInstance<Dashboard> g_current;


// An unassigned button counts as not held, so a scene may leave out controls it has no use for.
bool Held(const Ref<DashboardButton>& b) { return b && b->pressed(); }

void SetShown(Component* c, bool on) {
  // Comparing with activeSelf first avoids a SetActive call on an object that is already in the
  // wanted state.
  if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

}  // namespace

Dashboard* Dashboard::Current() { return g_current.get(); }

VehicleInput Dashboard::Read() const {
  VehicleInput in;
  in.throttle = Held(gasButton) ? 1.0f : 0.0f;
  in.brake = Held(brakeButton) ? 1.0f : 0.0f;
  in.boost = Held(nitrousButton) ? 1.0f : 0.0f;
  in.handbrake = Held(handbrakeButton);
  switch (MobileControl::mode()) {
    case MobileControlMode::TouchScreen:
      // Left and right held together cancel out: 1 - 1 = 0.
      in.steer = (Held(rightButton) ? 1.0f : 0.0f) - (Held(leftButton) ? 1.0f : 0.0f);
      break;
    case MobileControlMode::SteeringWheel:
      in.steer = steeringWheel ? steeringWheel->value() : 0.0f;
      break;
    case MobileControlMode::Gyroscope:
      in.steer = MobileControl::tilt();
      break;
  }
  return in;
}

void Dashboard::OnEnable() { g_current = this; }

void Dashboard::OnDisable() {
  // Clears the pointer only if it is still this one: when A and then B were enabled, disabling A
  // must leave B current.
  if (g_current.get() == this) g_current = nullptr;
}

void Dashboard::Update() {
  const MobileControlMode mode = MobileControl::mode();
  // shownMode_ starts as TouchScreen, so without shown_ a first frame in that mode would look
  // already applied and the wheel would never be hidden.
  if (!shown_ || mode != shownMode_) ShowSteeringControls(mode);
}

// Only when the mode changes: the game shows and hides the control layer itself in between.
void Dashboard::ShowSteeringControls(MobileControlMode mode) {
  shown_ = true;
  shownMode_ = mode;
  const bool buttons = mode == MobileControlMode::TouchScreen;
  SetShown(leftButton.get(), buttons);
  SetShown(rightButton.get(), buttons);
  SetShown(steeringWheel.get(), mode == MobileControlMode::SteeringWheel);
}

void Dashboard::Register(TypeBuilder<Dashboard>& t) {
  t.Field("gasButton", &Dashboard::gasButton)
      .Field("brakeButton", &Dashboard::brakeButton)
      .Field("leftButton", &Dashboard::leftButton)
      .Field("rightButton", &Dashboard::rightButton)
      .Field("nitrousButton", &Dashboard::nitrousButton)
      .Field("handbrakeButton", &Dashboard::handbrakeButton)
      .Field("steeringWheel", &Dashboard::steeringWheel)
      .Static("mobileControlMode", &MobileControl::modeIndex, &MobileControl::SetModeIndex)
      .Instance([]() -> Component* { return g_current.get(); });
}

namespace {
}

}  // namespace torvane::platform
