// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/menu/achecivement_enabler.h"
#include "game/menu/button_scaler.h"
#include "game/menu/car_info_script.h"
#include "game/menu/car_selector.h"
#include "game/menu/disable_panel.h"
#include "game/menu/disbale_uiftu.h"
#include "game/menu/interectable_button.h"
#include "game/menu/interectable_ftue.h"
#include "game/menu/level_selection_manager.h"
#include "game/menu/main_menu_controller.h"
#include "game/menu/objective_panel_activation.h"
#include "game/menu/show_cars_ftue.h"

namespace torvane::game {

// Passes each component type together with the string it is registered under. The string is
// written separately from the type, so renaming a class leaves the registered name as it was until
// the line here is edited too. The function keeps no record of having run, so calling it once is
// up to the caller.
void RegisterMenuTypes() {
  engine::RegisterComponent<MainMenuController>("MainMenuController");
  engine::RegisterComponent<CarInfoScript>("CarInfoScript");
  engine::RegisterComponent<CarSelector>("CarSelector");
  engine::RegisterComponent<LevelSelectionManager>("LevelSelectionManager");
  engine::RegisterComponent<ObjectivePanelActivation>("ObjectivePanelActivation");
  engine::RegisterComponent<ShowCarsFTUE>("ShowCarsFTUE");
  // These strings repeat the spelling of their classes letter for letter, odd ones included.
  engine::RegisterComponent<InterectableFTUE>("InterectableFTUE");
  engine::RegisterComponent<DisbaleUIFTU>("DisbaleUIFTU");
  engine::RegisterComponent<AchecivementEnabler>("AchecivementEnabler");
  engine::RegisterComponent<InterectableButton>("InterectableButton");
  engine::RegisterComponent<DisablePanel>("DisablePanel");
  engine::RegisterComponent<ButtonScaler>("ButtonScaler");
}

}  // namespace torvane::game
