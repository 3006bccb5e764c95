#include "game/menu/achecivement_enabler.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/foundation/prefs_keys.h"
#include "game/menu/main_menu_controller.h"

namespace torvane::game {

namespace {
void SetText(engine::Transform& root, std::string_view path, const char* text) {
  if (engine::Transform* t = root.Find(path))
    if (auto* label = t->gameObject().GetComponent<engine::Text>()) label->text = text;
}
}  // namespace

void AchecivementEnabler::OnEnable() {
  // The welcome says what is true: the stage opens at the second launch whether or not the
  // tutorial was finished, so only a reached level earns the congratulation.
  const bool finished = engine::PlayerPrefs::GetInt(keys::kLevelCount) >= 1;
  SetText(transform(), "Window/Title", finished ? "WELL DONE!" : "WELCOME BACK!");
  SetText(transform(), "Window/Message",
          finished ? "You finished your first mission.\nThe garage and every mode are open!"
                   : "The garage and every mode are open!\nPick a car and a mission.");
  MainMenuController* menu = MainMenuController::Instance.get();
  if (!menu) {
    engine::Log::Error("AchecivementEnabler: no menu controller");
    return;
  }
  if (engine::GameObject* daily = menu->dailyrewardPanel.get()) daily->SetActive(false);
}

void AchecivementEnabler::Register(engine::TypeBuilder<AchecivementEnabler>&) {}

}  // namespace torvane::game
