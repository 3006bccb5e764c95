/*
 * Records progress when a player-tagged collider enters, then points the respawn component at the
 * vehicle the driving camera follows. Other colliders are ignored, and without a respawn reference
 * nothing happens.
 */
#include "game/foundation/tags.h"
#include "game/world/checkpoint.h"

#include "engine/reflect/type_builder.h"

#include "engine/physics/collider.h"
#include "game/world/player_respawn.h"
#include "game/world/world_support.h"
#include "platform/vehicles/chase_camera.h"

namespace torvane::game {

void Checkpoint::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(game::tags::Player)) return;
  PlayerRespawn* respawn = playerRespawn.get();
  if (!respawn) return;
  // Stored before the camera lookup, so the checkpoint counts even when no camera or target is
  // found.
  respawn->SetCheckpoint(checkpointIndex);
  // The player may have changed vehicles since the scene started: respawn the one being followed.
  if (platform::ChaseCamera* camera = world::DrivingCamera())
    if (engine::GameObject* followed = camera->target())
      if (!respawn->player || followed->name() != respawn->player->name()) respawn->player = followed;
}

void Checkpoint::Register(engine::TypeBuilder<Checkpoint>& t) {
  t.Field("checkpointIndex", &Checkpoint::checkpointIndex).Field("playerRespawn", &Checkpoint::playerRespawn);
}

}  // namespace torvane::game
