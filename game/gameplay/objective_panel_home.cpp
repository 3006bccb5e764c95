/*
 * Prepares the scene for the briefing whenever the panel is enabled, hiding parts of the indicator
 * pane and the cars, then picks the text from three stored keys. The hiding comes first and does
 * not depend on a briefing being found.
 */
#include "game/gameplay/objective_panel_home.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"

namespace torvane::game {

using engine::Log;
using engine::PlayerPrefs;

// With a level count of 7 and no skip, a played level of 2 gives 2. A played level of 7, or a skip
// value other than 0, gives 7.
int ObjectivePanelHome::BriefingIndex(int playingPlayedLevel, int levelCount, int skipLevel) {
  return playingPlayedLevel < levelCount && skipLevel == 0 ? playingPlayedLevel : levelCount;
}

void ObjectivePanelHome::OnEnable() {
  const int ppl = PlayerPrefs::GetInt(keys::kPlayingPlayedLevel);
  const int lc = PlayerPrefs::GetInt(keys::kLevelCount);

  if (GamePlayController* gpc = GamePlayController::instance.get()) {
    if (engine::GameObject* pane = gpc->indicatorpane.get()) {
      for (std::size_t child : {std::size_t{3}, std::size_t{0}})
        if (child < pane->transform().childCount()) pane->transform().GetChild(child)->gameObject().SetActive(false);
    }
    if (engine::GameObject* car = gpc->SelectedCar()) car->SetActive(false);
    // Indexes 4 and 15 are level numbers 5 and 16, the two that MissionOpen gives the police chase
    // music.
    if (ppl == 4 || ppl == 15 || lc == 4 || lc == 15)
      if (engine::GameObject* police = gpc->policecar.get()) police->SetActive(false);
  } else {
    Log::Errorf("ObjectivePanelHome on {}: no gameplay controller in the scene", gameObject()->Path());
  }

  const int index = BriefingIndex(ppl, lc, PlayerPrefs::GetInt(keys::kSkipLevel));
  if (index < 0 || index >= static_cast<int>(missionText.size())) {
    // "LevelCount" reads 16 after a skip at the last level; no briefing exists for it.
    Log::Errorf("ObjectivePanelHome: no briefing for level index {} ({} briefings)", index, missionText.size());
    // The label keeps the text it had.
    return;
  }
  if (engine::Text* label = missionTxt.get()) label->text = missionText[static_cast<std::size_t>(index)];
}

void ObjectivePanelHome::Register(engine::TypeBuilder<ObjectivePanelHome>& t) {
  t.Field("missionText", &ObjectivePanelHome::missionText).Field("missionTxt", &ObjectivePanelHome::missionTxt);
}


}  // namespace torvane::game
