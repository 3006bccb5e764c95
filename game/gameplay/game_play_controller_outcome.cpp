// Level outcome: win and loss, the delayed payment and popups with their advert pacing, and
// the ways out of a level (next, restart, retry, skip, double reward, home).
#include <limits>
#include <memory>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/audio/sound_manager.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/world_hooks.h"
#include "game/services/analytics_events.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

namespace {
/// The last career level index that opens a next one.
constexpr int kLastProgressingLevel = 14;
/// The last mission's level number: Next goes straight back to the menu.
constexpr int kLastLevelNumber = 16;

// The hook is null until the driving world registers, so the pointer is tested first and a win or
// loss before then simply adds no drag.
void IncreaseDragStepOnPlayer() {
  if (auto drag = WorldHooks::Installed().increasePlayerDrag) drag();
}

// Copies the home's position and rotation only. A scene without this object or its home marker is
// left as it is.
void MoveTo(GameObject* object, const engine::Ref<GameObject>& home) {
  GameObject* point = home.get();
  if (!object || !point) return;
  object->transform().SetPosition(point->transform().position());
  object->transform().SetRotation(point->transform().rotation());
}
}  // namespace

// First half of a win: it moves the stored progress, clears the driving display and slows the car.
// The coins and the popup wait for LevelComplete, and that pending call is itself the guard
// against a second win.
void GamePlayController::ShowVictoryPanel() {
  // A win is paid once: a second finish touch or another ram of a wreck before the payment adds nothing.
  if (IsInvoking("LevelComplete")) return;
  missionComplete = true;
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->OnLevelWin();
  if (Stage() == 1) SetShown(Reward2xButton, false);
  stoptime = false;
  SetLabel(timerText, "");
  SetShown(particaleVictory, true);

  const int n = LevelNumber;
  // Only a win at or past the stored frontier moves it. With 5 stored, winning level 5 passes and
  // replaying level 3 changes nothing; 14 is the last index that passes. The member is incremented
  // and then stored, so it has to match the stored count beforehand.
  if (n >= PlayerPrefs::GetInt(keys::kLevelCount) && n <= kLastProgressingLevel) {
    ++levelcount;
    PlayerPrefs::SetInt(keys::kLevelCount, levelcount);
  }
  // This second frontier is tested on its own and stores the level after the one won, so a win on
  // 14 leaves 15.
  if (n >= PlayerPrefs::GetInt(keys::kPlayingPlayedLevel) && n <= kLastProgressingLevel)
    PlayerPrefs::SetInt(keys::kPlayingPlayedLevel, n + 1);

  if (InScene(scenes::kSnowEnvironment)) SetSoundEnabled(policecar.get(), false);
  if (engine::Image* bar = HealthBar.get()) {
    bar->gameObject()->SetActive(false);
    // A full bar counts as undamaged in LossReason, so damage from this run is not carried into a
    // later verdict.
    bar->SetFillAmount(1);
  }
  SetShown(timeHolder, false);
  SetShown(indicatorpane, false);
  SetShown(TargetLevelHolder, false);
  if (InScene(scenes::kDesertEnvironment)) SetShown(positionHolderHolder, false);
  SetLabel(MissionCompetedCoin, "Coin Collected : " + std::to_string(MissionCoin));
  IncreaseDragStepOnPlayer();
  SetShown(controllesbuttons, false);
  // LevelComplete copies this into LevelNumber. The progress checks above need the real index, so
  // they come first, and LevelNumber keeps it until the payment.
  mId = -1;
  // Scheduled by name: the string must stay the same as in the IsInvoking test at the top, or
  // repeated finishes would no longer be caught.
  Invoke("LevelComplete", 4);
}

// Second half of a win, run by the delayed call: it reports the level, pays the coins, opens the
// popup and then decides on an advert.
void GamePlayController::LevelComplete() {
  SetShown(opencar, false);
  SetShown(particaleVictory, false);
  SetShown(particaleslevelcomplete, false);
  SetLabel(RemaingTarget, "");
  if (InScene(scenes::kSnowEnvironment)) ResetChasers();
  LogLevelEvent(events::kUserCompleteLevel);
  AddCoinsGamePlay(MissionCoin);
  SetShown(popupMissionComplete, true);
  DisableALLMissionsAfterCompleteFailed();
  // LevelNumber gives up the played index here, so anything that needs it has to run earlier.
  LevelNumber = mId;
  mId = 0;

  const int stage = Stage();
  // At stage 1 only even missions bring an advert: mission 3 none, mission 4 one. From stage 2 on
  // every win does.
  if ((stage == 1 && MissionLevelNumber() % 2 == 0) || stage >= 2) showInterLevelComplete();
  // The double reward is offered from stage 2 on, and only while rewardchecker is 0. Without an
  // advert manager the button keeps the state it had.
  if (AdManager::Instance) SetShown(Reward2xButton, rewardchecker == 0 && stage >= 2);
}

void GamePlayController::showInterLevelComplete() {
  Log::Info("Ads gameplay");
  const int level = MissionLevelNumber();
  // Missions 2, 3, 4 and 7 fall outside this list and pass an empty function, so no banner follows
  // their interstitial.
  const bool withBanner = level == 1 || level == 5 || level == 6 || (level >= 8 && level <= 16);
  std::function<void()> action;
  if (withBanner) action = Bound(&GamePlayController::ShowRectBanner);
  RequestInterstitial(action, action);
}

// The first matching cause wins, so the order is a ranking: 50 obstacle hits are named even if the
// clock has also run out. It reads live display state and must run before that state is cleared.
std::string GamePlayController::LossReason() const {
  // Obstacle hits count two at a time up to 50 (PlayerVehicleHooks).
  if (counterhit >= 50) return "You hit too many obstacles.";
  if (BombBlast) return "You slowed down to 70 km/h and the bomb went off.";
  const engine::Image* health = HealthBar.get();
  // The small margin below 1 keeps a full bar with rounding error from counting as damage. A
  // hidden bar means health played no part in this level.
  if (health && health->gameObject()->activeInHierarchy() && health->fillAmount() < 0.999f)
    return policecar && policecar->activeInHierarchy() ? "The police caught you." : "Your car took too much damage.";
  const engine::GameObject* countdown = timeHolder.get();
  if (countdown && countdown->activeInHierarchy() && currentTime <= 0) return "Time ran out.";
  // The fallback when none of the measured causes applies.
  return "A rival reached the finish first.";
}

void GamePlayController::ShowlosePanel() {
  // Must stay ahead of the resets below: they zero the hit counter, refill and hide the health bar
  // and hide the countdown, all of which LossReason reads.
  SetLabel(lossReasonText, LossReason());
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->OnLevelLoss();
  counterhit = 0;
  // A new player cannot skip.
  if (Stage() == 1) SetShown(skipLevelButton, false);
  SetShown(particaleLoss, true);
  if (engine::Image* bar = HealthBar.get()) {
    bar->gameObject()->SetActive(false);
    bar->SetFillAmount(1);
  }
  SetShown(timeHolder, false);
  SetShown(indicatorpane, false);
  if (InScene(scenes::kSnowEnvironment)) SetSoundEnabled(policecar.get(), false);
  SetShown(TargetLevelHolder, false);
  IncreaseDragStepOnPlayer();
  SetShown(controllesbuttons, false);
  stoptime = false;
  SetLabel(timerText, "");
  DisableALLMissionsAfterCompleteFailed();
  // Taken before mId is overwritten on the next line. showInterLevelFailed later compares this
  // value, so swapping the two lines would change its choice.
  LevelNumber = mId;
  mId = -1;
  Invoke("Levelfailed", 4);
}

// Delayed half of a loss, scheduled by name from ShowlosePanel. The popup opens at every stage;
// the advert step comes last so that the early return skips nothing else.
void GamePlayController::Levelfailed() {
  SetShown(particaleLoss, false);
  SetShown(opencar, false);
  if (InScene(scenes::kSnowEnvironment)) ResetChasers();
  LogLevelEvent(events::kUserFailLevel);
  SetShown(popupMissionFailed, true);
  // No advert for a new player.
  if (Stage() < 2) return;
  showInterLevelFailed();
}

void GamePlayController::showInterLevelFailed() {
  // This level shows the banner straight away and requests no interstitial.
  if (LevelNumber == 2) {
    Log::Info("In Game Rating");
    ShowRectBanner();
    return;
  }
  const std::function<void()> banner = Bound(&GamePlayController::ShowRectBanner);
  RequestInterstitial(banner, banner);
}

void GamePlayController::DisableALLMissionsAfterCompleteFailed() {
  for (const ObjectRef& mission : AllMissions) SetShown(mission, false);
}

// Puts both chasers back on their start markers. The racer's AI is reset after the move, so it
// starts again from the restored place.
void GamePlayController::ResetChasers() {
  MoveTo(policecar.get(), policecarposition);
  MoveTo(racecar.get(), racecarposition);
  ResetAiDriver(racecar.get());
}

void GamePlayController::OnclickNext() {
  // A free-roam mission leads back to roaming, where the other pick-ups wait; a career level would
  // be one the player never chose.
  if (InScene(scenes::kFreeWorld) || PlayerPrefs::GetInt(keys::kFreeMode) == 1) {
    HideRectBanner();
    ClickSound();
    engine::Resources::UnloadUnusedAssets();
    engine::SceneManager::LoadScene(std::string(scenes::kFreeWorld));
    return;
  }
  if (MissionLevelNumber() == kLastLevelNumber) {
    engine::SceneManager::LoadScene(std::string(scenes::kMainMenu));
    return;
  }
  HideRectBanner();
  PlayerPrefs::SetInt(keys::kFromMenu, 0);
  ClickSound();
  engine::Resources::UnloadUnusedAssets();
  const int ppl = PlayerPrefs::GetInt(keys::kPlayingPlayedLevel);
  const int lc = PlayerPrefs::GetInt(keys::kLevelCount);
  // Loads the smaller of the two stored frontiers: 4 and 6 give level 4. After a win that moved
  // both from 5 to 6, level 6 follows.
  LoadLevelScene(ppl < lc ? ppl : lc);
}

// Reloads the active scene from scratch, unlike Onclickrestart, which carries on in the loaded
// one.
void GamePlayController::Restart() {
  HideRectBanner();
  PlayerPrefs::SetInt(keys::kFromMenu, 1);
  // A pause with an advert sets the time scale to 0, which would otherwise stay in force after the
  // reload.
  engine::Time::SetTimeScale(1);
  ClickSound();
  engine::Resources::UnloadUnusedAssets();
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
}

void GamePlayController::Onclickrestart() {
  HideRectBanner();
  ClickSound();
  SetShown(popupMissionFailed, false);
  SetShown(controllesbuttons, true);
  Invoke("enabaleMinimap", 1.5);
  // Undoes the drag step added by ShowlosePanel; without it the car would stay held back after the
  // popup closes.
  SetBodyDrag(SelectedCar(), 0.01f);
  SetBodyDrag(policecar.get(), 0.01f);
  if (InScene(scenes::kSnowEnvironment)) SetBodyDrag(racecar.get(), 0.01f);
  SetLabel(timerText, "");
}

void GamePlayController::SetRewardedIdSkip(int rewID) { RequestRewarded(rewID, &GamePlayController::SkipLevel); }

void GamePlayController::SkipLevel() {
  // A skip moves the frontier on whichever level was played.
  const int stored = PlayerPrefs::GetInt(keys::kLevelCount);
  // Adding 1 to the largest int is undefined behaviour, so the skip stops before any key is
  // written.
  if (stored == std::numeric_limits<int>::max()) {
    Log::Errorf("GamePlayController: stored LevelCount {} cannot grow; skip ignored", stored);
    return;
  }
  // With 6 stored, 7 is both saved and loaded, even if the level just played was 3.
  const int next = stored + 1;
  PlayerPrefs::SetInt(keys::kLevelCount, next);
  PlayerPrefs::SetInt(keys::kSkipLevel, 1);
  HideRectBanner();
  PlayerPrefs::SetInt(keys::kFromMenu, 0);
  ClickSound();
  SetShown(popupMissionComplete, false);
  LoadLevelScene(next);
}

void GamePlayController::SetRewardedId(int rewID) { RequestRewarded(rewID, &GamePlayController::GiveReward); }

// Pays only if the stored reward id is 4; with another id nothing changes.
void GamePlayController::GiveReward() {
  if (PlayerPrefs::GetInt(keys::kRewardID) != 4) return;
  // LevelComplete has already paid MissionCoin once, so this second payment makes the doubled
  // total shown below: 150 earned plus 150 here reads as 300.
  AddCoinsGamePlay(MissionCoin);
  SetShown(Reward2xButton, false);
  SetLabel(rewardsxtext, " Congratulations YOU GET : " + std::to_string(2 * MissionCoin) + " coins");
  SetShown(popupreward2x, true);
}

// Makes LevelComplete keep the double reward button hidden while this stays 1.
void GamePlayController::onclickreward2x() { rewardchecker = 1; }

// Adds a flat 100 coins, whatever the mission earned.
void GamePlayController::DoubleYouReward() {
  ClickSound();
  AddCoinsGamePlay(100);
}

void GamePlayController::Home() {
  // One step at most per return home, never beyond 3.
  const int stage = Stage();
  // The stage was read once above, so a player at 1 moves to 2 and does not run on to 3 in the
  // same call.
  if (stage == 2)
    PlayerPrefs::SetInt(keys::kGameSession, 3);
  else if (stage == 1)
    PlayerPrefs::SetInt(keys::kGameSession, 2);
  engine::Time::SetTimeScale(1);
  HideRectBanner();
  ClickSound();
  SetShown(indicatorpane, false);
  SetShown(loadingPanel, true);
  SetShown(popupMissionFailed, false);
}

void GamePlayController::onClickHomeFTUE() {
  LogEvent(events::kUserHomeButtonFtue);
  StartCoroutine(HomeBehindInterstitial());
}

// The advert manager answers only an interstitial that failed to load or was shown; offline, with
// no manager or with an advert that could not show it says nothing, and home is still where the
// button leads.
engine::Routine GamePlayController::HomeBehindInterstitial() {
  // Shared between the copies of the callback and the final call below, so that whichever comes
  // first goes home and the others do nothing. It lives on the heap because a callback may outlast
  // this routine.
  auto gone = std::make_shared<bool>(false);
  const Ref<GamePlayController> self(this);
  const std::function<void()> home = [self, gone] {
    if (*gone) return;
    *gone = true;
    // The controller may be destroyed while the advert is up, so it is looked up again at the
    // moment of use.
    if (GamePlayController* live = self.get()) live->Home();
  };
  if (AdManager* ads = AdManager::Instance.get()) co_await ads->RequestInterstitialAd(home, home);
  // Covers the silent cases; if a callback has already run, the flag turns this into a no-op.
  home();
}

void GamePlayController::LevelCompleteHomeForEvent() { LogEvent(events::kUserClickCompleteHome); }

void GamePlayController::LevelFailHomeForEvent() { LogEvent(events::kUserClickFailHome); }

}  // namespace torvane::game
