/*
 * Runs a chain from the player's contact to a reward offer. OnTriggerEnter starts the vehicle's
 * drag coroutine and schedules Oncollision, which stores the reward and plays the opening;
 * enableRewardedPopup then swaps the gameplay panels. That last step is left to the animation, or
 * called straight from Oncollision when there is no Animator.
 */
#include "game/foundation/tags.h"
#include "game/rewards/collect_reward.h"

#include "engine/reflect/type_builder.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/player_vehicle_hooks.h"

namespace torvane::game {

using engine::Log;

void CollectReward::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(game::tags::Player)) return;
  // A box opens once: staying in or re-entering the trigger while it opens starts nothing new.
  if (entered_) return;
  entered_ = true;
  // Without a vehicle instance only the slowing is skipped; the box still opens.
  if (PlayerVehicleHooks* vehicle = PlayerVehicleHooks::instsnce.get()) StartCoroutine(vehicle->IncreaseDrag());
  // The method is named by a string, so a rename has to be carried over here by hand.
  Invoke("Oncollision", kOpenDelaySeconds);
}

void CollectReward::Oncollision() {
  // Stored before the popup opens, so the number is already in place when the reward is offered.
  engine::PlayerPrefs::SetInt(keys::kRewardID, rewardID);
  Log::Info("Collide with lucky box");
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::Text* label = gpc->ReawrdInfoText.get()) label->text = rewardInfo;
  if (auto* animator = GetComponent<engine::Animator>()) {
    // Enabled before Play, as the animator may have been switched off until now.
    animator->SetEnabled(true);
    animator->Play(kOpeningTimeline);
  } else {
    // Without its animation the box opens at once.
    Log::Warningf("CollectReward on {}: no animator; the box opens without its animation", gameObject()->Path());
    enableRewardedPopup();
  }
}

void CollectReward::enableRewardedPopup() {
  // Hidden before the controller check, so the box disappears even where there is no gameplay
  // controller.
  if (RewardBox) RewardBox->SetActive(false);
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc) return;
  if (gpc->rewardedVideoPanel) gpc->rewardedVideoPanel->SetActive(true);
  if (gpc->indicatorpane) gpc->indicatorpane->SetActive(false);
}

void CollectReward::Register(engine::TypeBuilder<CollectReward>& t) {
  t.Field("RewardBox", &CollectReward::RewardBox)
      .Field("rewardInfo", &CollectReward::rewardInfo)
      .Field("rewardID", &CollectReward::rewardID)
      .Op("Oncollision", &CollectReward::Oncollision)
      .Op("enableRewardedPopup", &CollectReward::enableRewardedPopup);
}

}  // namespace torvane::game
