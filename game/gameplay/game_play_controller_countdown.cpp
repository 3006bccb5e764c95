// The gameplay loop: the mission countdown with its timed outcomes, the coin label and the
// coin operation every payment of a level goes through, and small HUD helpers.
#include <fmt/format.h>

#include <string>

#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/audio/car_sounds_disabale.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/foundation/run_wide.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/world_hooks.h"

namespace torvane::game {

using engine::PlayerPrefs;

void GamePlayController::Update() {
  if (stoptime) {
    if (currentTime > 0) {
      // Scaled time: the countdown stands still while the scene is frozen.
      currentTime -= static_cast<float>(engine::Time::deltaTime());
      std::string shown = fmt::format("{:.2f}", currentTime);
      SetLabel(UIText, shown);
      SetLabel(timerText, std::move(shown));
      if (currentTime <= 0 && InScene(scenes::kForestEnvironment) && !missionComplete) ShowlosePanel();
    } else {
      currentTime = 0;
      if (InScene(scenes::kForestEnvironment) && !missionComplete) ShowlosePanel();
    }
  }
  if (currentTime > 0) return;

  // Each row reads mId afresh; an outcome sets it to -1, so at most one fires.
  if (InScene(scenes::kSnowEnvironment) && (mId == 2 || mId == 3 || mId == 6 || mId == 7) && !missionComplete)
    ShowlosePanel();
  // The police chase is won by lasting out the countdown.
  // Only a chase that was started: a scene entered without its mission has no countdown to outlast.
  if (InScene(scenes::kSnowEnvironment) && mId == 4 && missionAccepted_) ShowVictoryPanel();
  if (InScene(scenes::kForestEnvironment) && (mId == 8 || mId == 9 || mId == 10) && !missionComplete) ShowlosePanel();
  if (InScene(scenes::kDesertEnvironment) && mId == 15 && !missionComplete) ShowlosePanel();
}

void GamePlayController::coinDisplay() { SetLabel(coinText, std::to_string(PlayerPrefs::GetInt(keys::kCoinBalance))); }

void GamePlayController::AddCoinsGamePlay(int amount) {
  RunWide::AddCoins(amount);
  coinDisplay();
}

void GamePlayController::Horn(bool state) {
  engine::AudioSource* horn = hornSource.get();
  if (!horn) return;
  if (state && !horn->isPlaying()) horn->Play();
  if (!state && horn->isPlaying()) horn->Stop();
}

void GamePlayController::DragOn() {
  BombActive = false;
  BombBlast = false;
  if (auto drag = WorldHooks::Installed().increasePlayerDrag) drag();
}

void GamePlayController::enabaleMinimap() { SetShown(indicatorpane, true); }

void GamePlayController::HideTimerArrow() { SetShown(TimerArrow, false); }

void GamePlayController::resetspwanButton() {
  if (engine::Button* button = SpwanButton.get()) button->interactable = true;
}

void GamePlayController::showRectanglebanner() { ShowRectBanner(); }

void GamePlayController::oncarsound() {
  if (CarSoundsDisabale* sounds = CarSoundsDisabale::Instance.get()) sounds->OnCarSounds();
}

void GamePlayController::offcarsound() {
  if (CarSoundsDisabale* sounds = CarSoundsDisabale::Instance.get()) sounds->OffCarSounds();
}

}  // namespace torvane::game
