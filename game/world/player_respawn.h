#pragma once
#include <vector>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "game/foundation/singleton.h"

namespace torvane::engine {
class Rigidbody;
}

namespace torvane::game {

/// Puts the player's vehicle back on the road at the last respawn checkpoint it drove through,
/// facing along the level's direction, with its physics held for a quarter of a second of real
/// time so that it settles without its old momentum. One per gameplay scene.
class PlayerRespawn : public Singleton<PlayerRespawn> {
 public:
  /// Respawn points, indexed by Checkpoint::checkpointIndex.
  std::vector<engine::Ref<engine::GameObject>> checkpoints;
  /// The vehicle a respawn moves.
  engine::Ref<engine::GameObject> player;
  /// One per mission id; a respawned vehicle faces along its forward direction.
  std::vector<engine::Ref<engine::GameObject>> levels;

  void Start() override;

  /// Records the checkpoint entered last; an index outside `checkpoints` is ignored.
  void SetCheckpoint(int checkpointIndex);
  /// The respawn control: physics held, then Respawn.
  void RespawnPlayer();
  /// The move and the turn, then the settle routine.
  void Respawn();

  int currentCheckpoint() const { return currentCheckpointIndex; }
  engine::Rigidbody* body() const;

  /// Applies the chase camera's retarget rule: a new vehicle to follow becomes the one moved.
  void Retarget(engine::GameObject* vehicle);

  static void Register(engine::TypeBuilder<PlayerRespawn>& t);

 private:
  engine::Routine Settle();
  void HookCameras();

  int currentCheckpointIndex = -1;
  engine::Ref<engine::Rigidbody> playerBody;
};

}  // namespace torvane::game
