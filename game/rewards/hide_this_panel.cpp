#include "game/rewards/hide_this_panel.h"

#include "engine/reflect/type_builder.h"

#include <memory>

#include "engine/log/log.h"
#include "engine/scene/routine.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/text.h"
#include "game/ads/ad_manager.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/player_vehicle_hooks.h"

namespace torvane::game {

using engine::Log;

namespace {
constexpr int kFirstVehicleReward = 10;
constexpr int kLastVehicleReward = 22;
constexpr int kVehicleRewardOffset = 9;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

// Prefers the hooks on the given vehicle and falls back to the shared instance when the vehicle is
// null or carries none, so a caller without a vehicle may pass null.
void DeceareDragOn(engine::GameObject* vehicle) {
  PlayerVehicleHooks* hooks = vehicle ? vehicle->GetComponent<PlayerVehicleHooks>() : nullptr;
  if (!hooks) hooks = PlayerVehicleHooks::instsnce.get();
  if (hooks) hooks->DeceareDrag();
}

/// The advert manager's granted panel with `message` in the label that is the first child of
/// its first child.
void ShowGranted(const std::string& message) {
  AdManager* ads = AdManager::Instance.get();
  engine::GameObject* panel = ads ? ads->RewardGrantedPanel.get() : nullptr;
  if (!panel) {
    Log::Error("HideThisPanel: no reward-granted panel to show");
    return;
  }
  panel->SetActive(true);
  engine::Transform& root = panel->transform();
  // Each child count is tested before GetChild, so a panel with another hierarchy ends in the log
  // line below; the panel itself is already visible by then.
  engine::Transform* holder = root.childCount() > 0 ? root.GetChild(0) : nullptr;
  engine::Transform* label = holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
  if (auto* text = label ? label->gameObject().GetComponent<engine::Text>() : nullptr) text->text = message;
  else Log::Error("HideThisPanel: the reward-granted panel has no label at child 0 of child 0");
}
}  // namespace

int HideThisPanel::CoinsFor(int rewardID) {
  switch (rewardID) {
    case 3: return 500;
    case 4: return 700;
    case 5: return 1000;
    default: return 0;
  }
}

int HideThisPanel::VehicleFor(int rewardID) {
  if (rewardID < kFirstVehicleReward || rewardID > kLastVehicleReward) return -1;
  return rewardID - kVehicleRewardOffset;
}

namespace {
/// As a decline: the offer closes, the driving display comes back and the car is released.
void DriveOn() {
  if (GamePlayController* gpc = GamePlayController::instance.get()) {
    SetShown(gpc->rewardedVideoPanel, false);
    SetShown(gpc->indicatorpane, true);
  }
  if (PlayerVehicleHooks* vehicle = PlayerVehicleHooks::instsnce.get()) vehicle->DeceareDrag();
}

/// The advert manager shows its loading panel from the request until the advert is over, and
/// calls back only for a reward: a panel that goes without one is an advert that failed to load,
/// could not show or was closed early, and the player drives on as if they had declined.
engine::Routine DriveOnWithoutReward(engine::Ref<engine::GameObject> loading, std::shared_ptr<bool> rewarded) {
  while (!*rewarded && loading && loading->activeSelf()) co_await engine::NextFrame{};
  co_await engine::NextFrame{};  // a reward delivered with the closing
  if (*rewarded) co_return;
  Log::Info("Lucky box: no reward from the advert; driving on");
  DriveOn();
}
}  // namespace

void HideThisPanel::ShowRewardAd() {
  GamePlayController* gpc = GamePlayController::instance.get();
  if (gpc) SetShown(gpc->rewardedVideoPanel, false);
  AdManager* ads = AdManager::Instance.get();
  if (!ads) {
    Log::Warning("HideThisPanel: no advert manager; no rewarded advert requested");
    DriveOn();
    return;
  }
  auto rewarded = std::make_shared<bool>(false);
  ads->RequestRewardedAd([self = engine::Ref<HideThisPanel>(this), rewarded] {
    *rewarded = true;
    if (self) self->GiveReward();
  });
  // This panel is hidden by now, so the watch runs on the controller.
  if (gpc) gpc->StartCoroutine(DriveOnWithoutReward(ads->rewarded_loading_panel, rewarded));
  else DriveOn();
}

void HideThisPanel::SkipAd() { DriveOn(); }

void HideThisPanel::GiveReward() {
  GamePlayController* gpc = GamePlayController::instance.get();
  if (!gpc) {
    Log::Error("HideThisPanel: no gameplay controller to grant the lucky box");
    return;
  }
  SetShown(gpc->indicatorpane, true);
  const int rewardID = engine::PlayerPrefs::GetInt(keys::kRewardID);
  // Zero doubles as "not a coin reward": number 4 pays 700 and returns here, while 12 gives 0 and
  // goes on to the vehicle lookup, where 12 - 9 picks vehicle 3.
  if (const int coins = CoinsFor(rewardID); coins > 0) {
    gpc->AddCoinsGamePlay(coins);
    ShowGranted("CONGRADULATIONS YOU GET " + std::to_string(coins) + " COINS");
    DeceareDragOn(nullptr);
    return;
  }
  const int vehicle = VehicleFor(rewardID);
  if (vehicle < 0) return;
  ShowGranted("Congratulations! New Car Unlocked");
  engine::GameObject* current = gpc->opencar.get();
  DeceareDragOn(current);
  engine::GameObject* next = gpc->CarAt(vehicle);
  if (!next || next == current) return;
  // The pose is copied before the old vehicle is hidden and the new one shown, so the swap happens
  // on the spot. With no current vehicle, the new one keeps its own pose.
  if (current) {
    next->transform().SetPosition(current->transform().position());
    next->transform().SetRotation(current->transform().rotation());
    current->SetActive(false);
  }
  next->SetActive(true);
  // Not stored: the garage is unchanged, the level alone is driven in this vehicle.
  gpc->opencar = next;
}

void HideThisPanel::Register(engine::TypeBuilder<HideThisPanel>& t) {
  t.Op("ShowRewardAd", &HideThisPanel::ShowRewardAd)
      .Op("SkipAd", &HideThisPanel::SkipAd)
      .Op("GiveReward", &HideThisPanel::GiveReward);
}

}  // namespace torvane::game
