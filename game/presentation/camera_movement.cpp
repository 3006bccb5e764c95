/*
 * Orbits a camera round a target from pointer drags and the scroll wheel. LateUpdate turns input
 * into x, y and distance, and Place converts these three into a rotation and a position. Start
 * takes the angles from the scene pose, so the first drag continues from there.
 */
#include "game/presentation/camera_movement.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "game/menu/main_menu_controller.h"

namespace torvane::game {

using engine::Input;

namespace {
constexpr float kAxisStep = 0.02f;
constexpr float kDistanceEpsilon = 0.001f;
}  // namespace

float CameraMovement::ClampAngle(float angle, float min, float max) {
  // At most one full turn is taken off before the limits apply: 400 becomes 40, and -370 becomes
  // -10.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

// 100 dpi gives 0.5, a zone of 190 by 125 pixels; a reported density of 0 gets the full size.
float CameraMovement::DeadZoneScale(float dpi) { return dpi >= 1 && dpi < 200 ? dpi / 200 : 1; }

bool CameraMovement::InDeadZone(float px, float py, float screenHeight, float dpi) {
  const float k = DeadZoneScale(dpi);
  // The pointer's height counts from the bottom, so it is turned into a distance from the top: on
  // a screen 1080 high, 900 lies 180 below the top edge.
  return px < kDeadZoneWidth * k && screenHeight - py < kDeadZoneHeight * k;
}

void CameraMovement::Start() {
  const engine::Vec3 angles = transform().eulerAngles();
  x = angles.y;
  y = angles.x;
}

void CameraMovement::Place() {
  const engine::GameObject* orbited = target.get();
  if (!orbited) return;
  const engine::Quat rotation = engine::QuatFromEuler({y, x, 0});
  transform().SetRotation(rotation);
  // With both angles 0 and a distance of 10, the camera sits 10 units from the target towards
  // negative z.
  transform().SetPosition(orbited->transform().position() + rotation * engine::Vec3(0, 0, -distance));
}

void CameraMovement::LateUpdate() {
  if (Input::IsPointerOverUIElement()) return;

  if (MainMenuController* menu = MainMenuController::Instance.get(); menu && menu->isInGarage) {
    if (engine::GameObject* panel = menu->carSelectoionPanel.get()) {
      if (Input::GetMouseButtonDown(0)) panel->SetActive(false);
      if (Input::GetMouseButtonUp(0)) panel->SetActive(true);
    }
  }

  distance = std::max(distance, kMinDistance);
  distance -= 2 * Input::GetAxis("Mouse ScrollWheel");

  if (target && (Input::GetMouseButton(0) || Input::GetMouseButton(1))) {
    const engine::Vec2 pointer = Input::mousePosition();
    if (InDeadZone(pointer.x, pointer.y, static_cast<float>(engine::Screen::height()), engine::Screen::dpi())) return;
    // At the default speed of 250, one unit of axis movement turns the camera by 5 degrees (250 *
    // 0.02).
    x += Input::GetAxis("Mouse X") * xSpeed * kAxisStep;
    y -= Input::GetAxis("Mouse Y") * ySpeed * kAxisStep;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    Place();
  }

  // Lets the wheel move the camera without a drag; since prevDistance defaults to 0, it also
  // forces a first placement.
  if (std::abs(distance - prevDistance) > kDistanceEpsilon) {
    prevDistance = distance;
    Place();
  }
}

void CameraMovement::Register(engine::TypeBuilder<CameraMovement>& t) {
  using C = CameraMovement;
  t.Field("target", &C::target)
      .Field("distance", &C::distance)
      .Field("xSpeed", &C::xSpeed)
      .Field("ySpeed", &C::ySpeed)
      .Field("yMinLimit", &C::yMinLimit)
      .Field("yMaxLimit", &C::yMaxLimit)
      .Field("x", &C::x)
      .Field("y", &C::y)
      .Field("prevDistance", &C::prevDistance);
}

}  // namespace torvane::game
