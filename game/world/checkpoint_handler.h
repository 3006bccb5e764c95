#pragma once
#include <vector>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The checkpoint sequence of a gameplay scene: an ordered list of rings, coins or gates of
/// which only the current one is visible. The player's vehicle takes the current one when it
/// drives into an element ("Checkpoint" and "Coin" triggers).
class CheckpointHandler : public engine::Component {
 public:
  /// The live handler; set at creation.
  static inline engine::ClassInstance<CheckpointHandler> instance;

  std::vector<engine::Ref<engine::GameObject>> AllcheckPoints;
  /// The element now visible; equals the number already taken.
  int currentCheckpointIndex = 0;

  void Awake() override;
  void Start() override;

  /// Back to the first element.
  void Referesh();
  /// Takes the visible element: hides it, counts it on the HUD and shows the next. False (with a
  /// log line, nothing changed) once every element has been taken.
  bool Advance();

  static void Register(engine::TypeBuilder<CheckpointHandler>& t);

 private:
  void ShowOnly(int index);
};

}  // namespace torvane::game
