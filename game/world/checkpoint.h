#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

class PlayerRespawn;

/// A respawn checkpoint: a trigger volume along a course. The player's vehicle driving through
/// it makes it the place a respawn returns to.
class Checkpoint : public engine::Component {
 public:
  /// Index of this checkpoint in PlayerRespawn::checkpoints.
  int checkpointIndex = 0;
  engine::Ref<PlayerRespawn> playerRespawn;

  void OnTriggerEnter(engine::Collider& other) override;

  static void Register(engine::TypeBuilder<Checkpoint>& t);
};

}  // namespace torvane::game
