/*
 * Copies isClickbale to the button once per enable, and only when the stored game session is 1;
 * nothing here reverts it at a later stage.
 */
#include "game/menu/interectable_ftue.h"

#include "engine/reflect/type_builder.h"

#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace torvane::game {

void InterectableFTUE::OnEnable() {
  if (engine::PlayerPrefs::GetInt(keys::kGameSession) != 1) return;
  if (engine::Button* button = uiElementsButton.get()) button->interactable = isClickbale;
}

void InterectableFTUE::Register(engine::TypeBuilder<InterectableFTUE>& t) {
  t.Field("isClickbale", &InterectableFTUE::isClickbale).Field("uiElementsButton", &InterectableFTUE::uiElementsButton);
}

}  // namespace torvane::game
