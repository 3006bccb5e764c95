#include "game/world/player_vehicle_hooks.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/core/run_state.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/foundation/run_wide.h"
#include "game/gameplay/game_play_controller.h"
#include "platform/vehicles/chase_camera.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

using engine::Log;

namespace {
constexpr float kDrivingDrag = 0.01f;
constexpr float kBrakingDrag = 1;
constexpr float kKmhPerMetrePerSecond = 3.6f;

/// After a braking step the driving camera switches to this mode counter and then changes mode.
constexpr int kBrakeCameraCount = 3;
constexpr float kDefaultFieldOfView = 55;

void SetDrag(engine::Rigidbody* body, float drag) {
  if (body) body->drag = drag;
}

/// The driving camera: the chase camera on the gameplay controller's MainCamera, else the first
/// one of the scene.
platform::ChaseCamera* DrivingCamera() {
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::GameObject* camera = gpc->MainCamera.get())
      if (auto* chase = camera->GetComponentInChildren<platform::ChaseCamera>(true)) return chase;
  return engine::FindObjectOfType<platform::ChaseCamera>();
}
}  // namespace

void PlayerVehicleHooks::Awake() { instsnce = this; }

engine::Rigidbody* PlayerVehicleHooks::Body() const { return GetComponent<engine::Rigidbody>(); }

void PlayerVehicleHooks::IncreaseDragStep() {
  engine::Rigidbody* body = Body();
  if (!body) {
    Log::Errorf("PlayerVehicleHooks on {}: no physics body to brake", gameObject()->Path());
    return;
  }
  const float t = std::clamp(dragIncreaseSpeed * static_cast<float>(engine::Time::deltaTime()), 0.0f, 1.0f);
  body->drag = glm::mix(body->drag, tarDrag, t);

  if (platform::ChaseCamera* camera = DrivingCamera()) {
    camera->modeSwitchCount = kBrakeCameraCount;
    camera->ChangeMode();
  }
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc) return;
  if (engine::GameObject* menuCar = gpc->CarAt(RunWide::currentCarIndex)) {
    if (auto* other = menuCar->GetComponent<engine::Rigidbody>()) other->drag = body->drag;
  }
}

engine::Routine PlayerVehicleHooks::IncreaseDrag() {
  engine::Rigidbody* body = Body();
  if (!body) {
    Log::Errorf("PlayerVehicleHooks on {}: no physics body to brake", gameObject()->Path());
    co_return;
  }
  Log::Errorf("Cond {}<{}", body->drag, maxDragnew);
  const engine::Ref<engine::Rigidbody> held(body);
  while (held && held->drag < maxDragnew) {
    held->drag += increseratio * static_cast<float>(engine::Time::deltaTime());
    co_await engine::NextFrame{};
  }
}

void PlayerVehicleHooks::StartIncreaseDrag() { StartCoroutine(IncreaseDrag()); }

void PlayerVehicleHooks::DeceareDrag() { SetDrag(Body(), kDrivingDrag); }

void PlayerVehicleHooks::AddingBrake(int a) {
  if (a == 1)
    SetDrag(Body(), kBrakingDrag);
  else if (a == 0)
    SetDrag(Body(), kDrivingDrag);
}

engine::Routine PlayerVehicleHooks::ExecuteAfterDelay(float delay) {
  co_await engine::WaitForSeconds{delay};
  if (platform::ChaseCamera* camera = DrivingCamera()) camera->autoReverse = true;
}

void PlayerVehicleHooks::StartExecuteAfterDelay(float delay) { StartCoroutine(ExecuteAfterDelay(delay)); }

void PlayerVehicleHooks::DefaultCamera() {
  Log::Info("Disbale Cutscene");
  if (platform::ChaseCamera* camera = DrivingCamera()) camera->minFieldOfView = kDefaultFieldOfView;
}

void PlayerVehicleHooks::OnBreakDown() {
  if (PlayerVehicleHooks* player = instsnce.get()) player->AddingBrake(0);
  // Mission acceptance takes control away until the player first touches the brake.
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::GameObject* car = gpc->SelectedCar())
      if (auto* vehicle = car->GetComponent<platform::VehicleController>()) vehicle->controlEnabled = true;
}

void PlayerVehicleHooks::OnBreakUp() {
  if (PlayerVehicleHooks* player = instsnce.get()) player->AddingBrake(1);
}

void PlayerVehicleHooks::SetSpeed(float kmh) {
  if (auto* vehicle = GetComponent<platform::VehicleController>()) {
    vehicle->SetSpeedKmh(kmh);
    return;
  }
  if (engine::Rigidbody* body = Body()) body->SetVelocity(transform().forward() * (kmh / kKmhPerMetrePerSecond));
}

void PlayerVehicleHooks::Register(engine::TypeBuilder<PlayerVehicleHooks>& t) {
  using H = PlayerVehicleHooks;
  t.Field("tarDrag", &H::tarDrag)
      .Field("dragIncreaseSpeed", &H::dragIncreaseSpeed)
      .Field("maxDragnew", &H::maxDragnew)
      .Field("increseratio", &H::increseratio)
      .Op("IncreaseDragStep", &H::IncreaseDragStep)
      .Op("IncreaseDrag", &H::StartIncreaseDrag)
      .Op("DeceareDrag", &H::DeceareDrag)
      .Op("AddingBrake", &H::AddingBrake)
      .Op("ExecuteAfterDelay", &H::StartExecuteAfterDelay)
      .Op("DefaultCamera", &H::DefaultCamera)
      .Op("OnBreakDown", &H::OnBreakDown)
      .Op("OnBreakUp", &H::OnBreakUp)
      .Static("instsnce", &H::instsnce)
      .Instance([]() -> engine::Component* { return instsnce.get(); });
}

namespace {
const bool kRelaunchHook = [] {
  engine::RunState::OnRelaunch([] { PlayerVehicleHooks::instsnce = nullptr; });
  return true;
}();
}  // namespace

}  // namespace torvane::game
