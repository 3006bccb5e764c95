/*
 * Walks the player through an ordered list of scene objects, one visible at a time. Start shows
 * element 0, each successful Advance hides the current element and reveals its successor, and
 * Referesh rewinds to the beginning. The list and the current index are the shared state; the HUD
 * label is reached through GamePlayController.
 */
#include "game/world/checkpoint_handler.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/log/log.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/world_support.h"

namespace torvane::game {

void CheckpointHandler::Awake() { instance = this; }

void CheckpointHandler::Start() { ShowOnly(0); }

// Hides the whole list first, so no earlier element stays visible. An index out of range, or an
// empty list, leaves everything hidden.
void CheckpointHandler::ShowOnly(int index) {
  for (const auto& element : AllcheckPoints) world::SetShown(element, false);
  if (index >= 0 && index < static_cast<int>(AllcheckPoints.size()))
    world::SetShown(AllcheckPoints[static_cast<std::size_t>(index)], true);
}

void CheckpointHandler::Referesh() {
  ShowOnly(0);
  currentCheckpointIndex = 0;
}

bool CheckpointHandler::Advance() {
  const int count = static_cast<int>(AllcheckPoints.size());
  if (currentCheckpointIndex < 0 || currentCheckpointIndex >= count) {
    engine::Log::Errorf("CheckpointHandler on {}: no element {} to take ({} in the sequence)", gameObject()->Path(),
                        currentCheckpointIndex, count);
    return false;
  }
  world::SetShown(AllcheckPoints[static_cast<std::size_t>(currentCheckpointIndex)], false);
  // Incremented before the label is written, so the label reads as a count. With 3 elements the
  // last take goes from 2 to 3, writes "3", shows nothing more and still returns true.
  ++currentCheckpointIndex;
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::Text* label = gpc->RemaingTarget.get()) label->text = std::to_string(currentCheckpointIndex);
  if (currentCheckpointIndex < count)
    world::SetShown(AllcheckPoints[static_cast<std::size_t>(currentCheckpointIndex)], true);
  return true;
}

void CheckpointHandler::Register(engine::TypeBuilder<CheckpointHandler>& t) {
  using H = CheckpointHandler;
  t.Field("AllcheckPoints", &H::AllcheckPoints)
      .Field("currentCheckpointIndex", &H::currentCheckpointIndex)
      .Op("Referesh", &H::Referesh)
      .ClassWideInstance("instance", &H::instance);
}

}  // namespace torvane::game
