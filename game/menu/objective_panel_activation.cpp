/*
 * Fills a panel from the level index held by LevelSelectionManager and later moves the menu on to
 * its loading panel. OnEnable reads the index afresh each time, so the selection has to be set
 * before the panel is enabled. Both methods reach other objects through singletons and stop with a
 * logged error when one is absent.
 */
#include "game/menu/objective_panel_activation.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "game/menu/level_selection_manager.h"
#include "game/menu/main_menu_controller.h"

namespace torvane::game {

using engine::Log;

void ObjectivePanelActivation::OnEnable() {
  const LevelSelectionManager* levels = LevelSelectionManager::Instance.get();
  if (!levels) {
    Log::Error("ObjectivePanelActivation: no level has been chosen");
    return;
  }
  const int level = levels->_currentSelectedLevel;
  // The index is checked while still signed, so -1 is refused rather than turned into a huge
  // size_t; with 3 previews, levels 0 to 2 pass and 3 is logged.
  if (level >= 0 && level < static_cast<int>(missionRender.size())) {
    if (engine::GameObject* preview = missionRender[static_cast<std::size_t>(level)].get()) preview->SetActive(true);
  } else {
    Log::Errorf("ObjectivePanelActivation: no preview for level {} ({} previews)", level, missionRender.size());
  }
  // Tested apart from the preview, since the two lists may differ in length: a missing preview
  // still lets the briefing appear.
  if (level >= 0 && level < static_cast<int>(missionText.size())) {
    if (engine::Text* label = missionTxt.get()) label->text = missionText[static_cast<std::size_t>(level)];
  } else {
    Log::Errorf("ObjectivePanelActivation: no briefing for level {} ({} briefings)", level, missionText.size());
  }
}

void ObjectivePanelActivation::onclickNextButton() {
  MainMenuController* menu = MainMenuController::Instance.get();
  if (!menu) {
    Log::Error("ObjectivePanelActivation: no menu controller");
    return;
  }
  if (engine::GameObject* loading = menu->loadingPanel.get()) loading->SetActive(true);
  if (engine::GameObject* panel = menu->objectivePanel.get()) panel->SetActive(false);
}

void ObjectivePanelActivation::Register(engine::TypeBuilder<ObjectivePanelActivation>& t) {
  using O = ObjectivePanelActivation;
  t.Field("missionRender", &O::missionRender)
      .Field("missionText", &O::missionText)
      .Field("missionTxt", &O::missionTxt)
      .Op("onclickNextButton", &O::onclickNextButton);
}

}  // namespace torvane::game
