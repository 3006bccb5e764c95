#include "game/menu/interectable_button.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void InterectableButton::OnEnable() { Invoke("EnableButtons", kDelaySeconds); }

void InterectableButton::OnDisable() {
  // A delayed call outlives the closing; cancel it so a quick reopen still waits its 4 s.
  CancelInvoke("EnableButtons");
  SetClickable(false);
}

void InterectableButton::EnableButtons() { SetClickable(true); }

void InterectableButton::SetClickable(bool on) {
  for (const auto& button : {decline, Accept})
    if (engine::Button* b = button.get()) b->interactable = on;
}

void InterectableButton::Register(engine::TypeBuilder<InterectableButton>& t) {
  t.Field("decline", &InterectableButton::decline)
      .Field("Accept", &InterectableButton::Accept)
      .Op("EnableButtons", &InterectableButton::EnableButtons);
}

}  // namespace torvane::game
