/*
 * Closes the menu's daily-reward panel each time this component is enabled, finding it through the
 * shared menu controller and logging an error when there is none.
 */
#include "game/menu/achecivement_enabler.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "game/menu/main_menu_controller.h"

namespace torvane::game {

void AchecivementEnabler::OnEnable() {
  MainMenuController* menu = MainMenuController::Instance.get();
  if (!menu) {
    engine::Log::Error("AchecivementEnabler: no menu controller");
    return;
  }
  if (engine::GameObject* daily = menu->dailyrewardPanel.get()) daily->SetActive(false);
}

void AchecivementEnabler::Register(engine::TypeBuilder<AchecivementEnabler>&) {}

}  // namespace torvane::game
