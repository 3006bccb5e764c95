/*
 * Applies isEnable to the element once per enable, and only when the stored game session is 1; an
 * unset element is ignored.
 */
#include "game/menu/disbale_uiftu.h"

#include "engine/reflect/type_builder.h"

#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"

namespace torvane::game {

void DisbaleUIFTU::OnEnable() {
  if (engine::PlayerPrefs::GetInt(keys::kGameSession) != 1) return;
  if (engine::GameObject* element = uiElement.get()) element->SetActive(isEnable);
}

void DisbaleUIFTU::Register(engine::TypeBuilder<DisbaleUIFTU>& t) {
  t.Field("isEnable", &DisbaleUIFTU::isEnable).Field("uiElement", &DisbaleUIFTU::uiElement);
}

}  // namespace torvane::game
