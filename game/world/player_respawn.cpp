/*
 * Takes the vehicle back to the last recorded checkpoint and turns it along the current mission's
 * direction object. Start picks the vehicle and its body and hooks the chase cameras, whose later
 * target changes can replace the vehicle. RespawnPlayer freezes the body before Respawn moves the
 * transform, and Settle unfreezes it afterwards, so the three belong together and share
 * playerBody. The mission id read from the gameplay controller selects the entry of levels.
 */
#include "game/world/player_respawn.h"

#include "engine/reflect/type_builder.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/world_support.h"
#include "platform/vehicles/chase_camera.h"

namespace torvane::game {

using engine::Log;

namespace {
constexpr double kSettleSeconds = 0.25;
constexpr int kPoliceMission = 15;
}  // namespace

void PlayerRespawn::Start() {
  if (GamePlayController* gpc = GamePlayController::instance.get()) {
    // Mission 15 uses the police car; otherwise the selected car is taken, and if there is none
    // the player already set on the component stays.
    if (gpc->mId != kPoliceMission) {
      if (engine::GameObject* car = gpc->SelectedCar()) player = car;
    } else {
      player = gpc->policecar;
    }
  }
  playerBody = player ? player->GetComponent<engine::Rigidbody>() : nullptr;
  HookCameras();
}

void PlayerRespawn::HookCameras() {
  for (platform::ChaseCamera* camera : engine::FindObjectsOfType<platform::ChaseCamera>(true))
    camera->AddTargetHook(*this, [](engine::GameObject* vehicle) {
      // The instance is looked up when the camera calls, so a retarget with no registered respawn
      // does nothing.
      if (PlayerRespawn* respawn = RegisteredInstance()) respawn->Retarget(vehicle);
    });
}

void PlayerRespawn::Retarget(engine::GameObject* vehicle) {
  if (!player || !vehicle) return;
  // Vehicles are told apart by name, so another object of the same name does not replace the
  // current one.
  if (vehicle->name() != player->name()) player = vehicle;
}

engine::Rigidbody* PlayerRespawn::body() const { return playerBody.get(); }

void PlayerRespawn::SetCheckpoint(int checkpointIndex) {
  if (checkpointIndex < 0 || checkpointIndex >= static_cast<int>(checkpoints.size())) return;
  currentCheckpointIndex = checkpointIndex;
  Log::Infof("Checkpoint set to: {}", checkpointIndex);
}

void PlayerRespawn::RespawnPlayer() {
  if (engine::Rigidbody* b = playerBody.get()) {
    // A kinematic body is not driven by forces, and without interpolation the jump to the
    // checkpoint is not smoothed over frames.
    b->SetIsKinematic(true);
    b->interpolation = engine::RigidbodyInterpolation::None;
  }
  Respawn();
}

void PlayerRespawn::Respawn() {
  engine::GameObject* vehicle = player.get();
  engine::GameObject* point = nullptr;
  // The index is -1 until a first valid checkpoint is recorded; point then stays null and the
  // vehicle is not moved.
  if (currentCheckpointIndex >= 0 && currentCheckpointIndex < static_cast<int>(checkpoints.size()))
    point = checkpoints[static_cast<std::size_t>(currentCheckpointIndex)].get();

  if (point && vehicle) {
    const engine::Vec3 at = point->transform().position();
    Log::Infof("Using checkpoint position: {}", world::FormatVec3(at));
    vehicle->transform().SetPosition(at);
  } else {
    Log::Warning("Using fallback player position.");
  }

  if (!point || !vehicle) {
    Log::Warning("Using fallback player position.");
  } else {
    GamePlayController* gpc = GamePlayController::instance.get();
    const int mId = gpc ? gpc->mId : -1;
    engine::GameObject* level =
        mId >= 0 && mId < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(mId)].get() : nullptr;
    if (!level) {
      // The respawn control is not meant to be offered then (a decided mission sets mId to -1).
      Log::Errorf("PlayerRespawn: levels has no direction for mission {} ({} entries); the vehicle keeps its heading",
                  mId, levels.size());
    } else {
      const engine::Vec3 forward = level->transform().forward();
      // Read before the turn, because the comparison below needs the old heading; it only chooses
      // the log message.
      const engine::Vec3 before = vehicle->transform().forward();
      Log::Infof("Respawning for mission {}", mId);
      vehicle->transform().SetPosition(point->transform().position());
      vehicle->transform().SetRotation(world::LookRotation(forward));
      const std::string angles = world::FormatVec3(vehicle->transform().eulerAngles());
      if (glm::dot(before, forward) > 0)
        Log::Infof("Player respawned facing the checkpoint: {}", angles);
      else
        Log::Infof("Player respawned facing opposite of checkpoint: {}", angles);
    }
  }
  // Started on every path, even when nothing was moved, since RespawnPlayer may have left the body
  // kinematic.
  StartCoroutine(Settle());
}

engine::Routine PlayerRespawn::Settle() {
  // Real time lets the release come even while the game's time scale is zero.
  co_await engine::WaitForSecondsRealtime{kSettleSeconds};
  if (engine::Rigidbody* b = playerBody.get()) {
    b->SetIsKinematic(false);
    b->interpolation = engine::RigidbodyInterpolation::Interpolate;
  }
}

void PlayerRespawn::Register(engine::TypeBuilder<PlayerRespawn>& t) {
  RegisterSingleton(t);
  t.Field("checkpoints", &PlayerRespawn::checkpoints)
      .Field("player", &PlayerRespawn::player)
      .Field("levels", &PlayerRespawn::levels)
      .Field("currentCheckpointIndex", &PlayerRespawn::currentCheckpointIndex)
      .Field("playerBody", &PlayerRespawn::playerBody)
      .Op("SetCheckpoint", &PlayerRespawn::SetCheckpoint)
      .Op("RespawnPlayer", &PlayerRespawn::RespawnPlayer)
      .Op("Respawn", &PlayerRespawn::Respawn);
}

}  // namespace torvane::game
