/*
 * Runs a one-shot opening: OnEnable hides the panel and queues HidePopup by the name Register also
 * exposes.
 */
#include "game/rewards/h_ide2x_daily_reward.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void HIde2xDailyReward::OnEnable() {
  // shown_ is never reset here, so later enables queue no hide.
  if (shown_) return;
  shown_ = true;
  if (panelReward) panelReward->SetActive(false);
  Invoke("HidePopup", kHideAfterSeconds);
}

void HIde2xDailyReward::HidePopup() { gameObject()->SetActive(false); }

void HIde2xDailyReward::Register(engine::TypeBuilder<HIde2xDailyReward>& t) {
  t.Field("panelReward", &HIde2xDailyReward::panelReward).Op("HidePopup", &HIde2xDailyReward::HidePopup);
}

}  // namespace torvane::game
