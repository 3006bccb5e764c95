#include "game/world/challenge_offer.h"

#include "engine/reflect/type_builder.h"

#include "game/gameplay/game_play_controller.h"
#include "game/world/missio_picker_data.h"

namespace torvane::game {

void ChallengeOffer::OnDisable() {
  // Only a pick-up taken by the player offers its mission; a scene going away offers nothing.
  GamePlayController* gpc = GamePlayController::instance.get();
  auto* data = GetComponent<MissioPickerData>();
  engine::GameObject* panel = offerPanel.get();
  if (!gpc || !data || !panel || gameObject()->destroyPending() || panel->destroyPending()) return;
  if (gpc->mId != data->missionID || gpc->mInfo != data->missionInfo) return;
  if (engine::Text* label = offerText.get()) label->text = data->missionInfo;
  panel->SetActive(true);
}

void ChallengeOffer::Register(engine::TypeBuilder<ChallengeOffer>& t) {
  t.Field("offerPanel", &ChallengeOffer::offerPanel).Field("offerText", &ChallengeOffer::offerText);
}

}  // namespace torvane::game
