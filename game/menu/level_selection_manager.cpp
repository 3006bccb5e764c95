/*
 * Opens the level buttons according to stored progress and turns a click into stored keys plus the
 * next menu panel. Start reads the progress once, and the highlight and the clickable range are
 * both worked out from that copy. A click reads the stored level count afresh and leaves the
 * buttons alone.
 */
#include "game/menu/level_selection_manager.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/button.h"
#include "game/foundation/prefs_keys.h"
#include "game/menu/main_menu_controller.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

void LevelSelectionManager::Awake() { Instance = this; }

void LevelSelectionManager::Start() {
  Instance = this;
  _totalCompletedLevel = PlayerPrefs::GetInt(keys::kLevelCount);
  const int buttons = static_cast<int>(_levelButtons.size());
  if (_totalCompletedLevel < 0 || _totalCompletedLevel >= buttons)
    Log::Warningf("LevelSelectionManager: stored LevelCount {} is outside the {} level buttons; {}",
                  _totalCompletedLevel, buttons,
                  _totalCompletedLevel < 0 ? "offering level 0" : "every level is open, none highlighted");
  const int highlighted = HighlightedButton();
  if (highlighted >= 0) {
    if (GameObject* button = _levelButtons[static_cast<std::size_t>(highlighted)].get())
      if (auto* highlight = button->GetComponentInChildren<engine::Animator>(true)) highlight->SetEnabled(true);
  }
  CheckLevelUnlocking();
}

// With 16 buttons, progress 5 gives 5, progress 16 gives -1 and progress -3 gives 0.
int LevelSelectionManager::HighlightedButton() const {
  const int buttons = static_cast<int>(_levelButtons.size());
  if (_totalCompletedLevel >= buttons) return -1;
  return std::max(_totalCompletedLevel, 0);
}

// With 16 buttons, progress 5 gives 6, so levels 0 to 5 open; 16 is held at 16 and -3 is raised to
// 1.
int LevelSelectionManager::ClickableEnd() const {
  return std::clamp(_totalCompletedLevel + 1, 1, static_cast<int>(_levelButtons.size()));
}

// Only ever switches buttons on; those past the end keep the state they already have.
void LevelSelectionManager::CheckLevelUnlocking() {
  const int end = std::min(ClickableEnd(), static_cast<int>(_levelButtons.size()));
  for (int i = 0; i < end; ++i) {
    GameObject* object = _levelButtons[static_cast<std::size_t>(i)].get();
    if (auto* button = object ? object->GetComponent<engine::Button>() : nullptr) button->interactable = true;
  }
}

void LevelSelectionManager::onClickLevel(int lvl_no) {
  MainMenuController* menu = MainMenuController::Instance.get();
  if (menu) menu->ClickSound();
  _currentSelectedLevel = lvl_no;
  PlayerPrefs::SetInt(keys::kCurrentSelectedLevel, lvl_no);
  // A number below the level count is a replay: with a count of 7, choosing 3 stores 3 here and
  // choosing 7 stores nothing. ObjectivePanelHome reads this key to pick the briefing.
  if (lvl_no < PlayerPrefs::GetInt(keys::kLevelCount)) PlayerPrefs::SetInt(keys::kPlayingPlayedLevel, lvl_no);
  if (menu) {
    // A new player goes straight to the level, without the briefing.
    const bool newPlayer = PlayerPrefs::GetInt(keys::kGameSession) == 1;
    if (GameObject* next = (newPlayer ? menu->loadingPanel : menu->objectivePanel).get()) next->SetActive(true);
  } else {
    Log::Error("LevelSelectionManager: no menu controller to open the level");
  }
  PlayerPrefs::SetInt(keys::kFromMenu, 1);
  // BriefingIndex picks a replayed level only while this key is 0.
  PlayerPrefs::SetInt(keys::kSkipLevel, 0);
}

void LevelSelectionManager::Register(engine::TypeBuilder<LevelSelectionManager>& t) {
  using L = LevelSelectionManager;
  t.Field("_levelButtons", &L::_levelButtons)
      .Field("_totalCompletedLevel", &L::_totalCompletedLevel)
      .Field("_currentSelectedLevel", &L::_currentSelectedLevel)
      .Op("CheckLevelUnlocking", &L::CheckLevelUnlocking)
      .Op("onClickLevel", &L::onClickLevel)
      .ClassWideInstance("Instance", &L::Instance);
}

}  // namespace torvane::game
