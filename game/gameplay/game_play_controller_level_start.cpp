// Level start and mission acceptance: the level the stored keys choose, the vehicle, the
// mission, the tutorial set-up of a new player's first level and the objective panel.
#include <string>

#include "game/foundation/tags.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/world_hooks.h"
#include "game/gameplay/mission_open.h"
#include "game/services/analytics_events.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

// Settles the level index from the passed values alone. With playingPlayedLevel 3 and levelCount
// 5, skipLevel 1 gives 5; a menu or free-mode entry gives 4 when currentSelectedLevel is 4, but 3
// when it is 2; any other entry gives 3.
int GamePlayController::ChooseLevel(int playingPlayedLevel, int levelCount, int currentSelectedLevel, int skipLevel,
                                    int fromMenu, int freeMode) {
  // Tested first, so the stored frontier and a pending skip both override the selection: a playing
  // level of 7 against a levelCount of 5 returns 5 whatever was picked.
  if (playingPlayedLevel >= levelCount || skipLevel == 1) return levelCount;
  if (fromMenu == 1 || freeMode == 1)
    return currentSelectedLevel >= playingPlayedLevel ? currentSelectedLevel : playingPlayedLevel;
  return playingPlayedLevel;
}

// The steps depend on each other: mId is settled before anything is indexed by it, and a vehicle
// is activated before opencar is looked up, because AcceptMission and SetPositions act on opencar.
// Free mode skips the mission branch, so no mission root is activated and the countdown stays off.
void GamePlayController::Start() {
  if (engine::Image* bar = nosFillBar.get()) bar->SetFillAmount(1);
  if (!PlayerPrefs::HasKey(keys::kInGameRating)) PlayerPrefs::SetInt(keys::kInGameRating, 1);

  const int fromMenu = PlayerPrefs::GetInt(keys::kFromMenu);
  const int freeMode = PlayerPrefs::GetInt(keys::kFreeMode);
  const bool enteredWithNext = fromMenu != 1 && freeMode != 1;
  Log::Info(enteredWithNext ? "Coming From previous level" : "Coming From Level Selection");
  mId = ChooseLevel(PlayerPrefs::GetInt(keys::kPlayingPlayedLevel), PlayerPrefs::GetInt(keys::kLevelCount),
                    PlayerPrefs::GetInt(keys::kCurrentSelectedLevel), PlayerPrefs::GetInt(keys::kSkipLevel), fromMenu,
                    freeMode);
  if (enteredWithNext) SetShown(maincanvas, true);
  LevelNumber = mId;

  SetShown(TargetLevelHolder, false);
  SetShown(timeHolder, false);
  SetShown(Reward2xButton, true);
  levelcount = PlayerPrefs::GetInt(keys::kLevelCount);
  SetLabel(timerText, "");

  // A new player always drives slot 11.
  if (GameObject* car = Stage() == 1 ? CarAt(11) : SelectedCar()) car->SetActive(true);
  opencar = GameObject::FindWithTag(game::tags::PlayerParent);

  SetShown(indicatorpane, true);
  stoptime = false;
  if (InScene(scenes::kSnowEnvironment)) SetSoundEnabled(policecar.get(), true);
  Invoke("coinDisplay", 0.3);
  if (AdManager* ads = AdManager::Instance.get()) {
    ads->HideBannerAd();
    ads->HideRectBannerAd();
  }
  UpdateAudios();
  ControlsActivation();

  if (fromMenu == 0 && freeMode == 0) {
    Log::Info("Mission Objective Gameplay");
    SetShown(maincanvas, true);
    SetShown(objectivePanel, true);
    // Start carries on below with the scene frozen: the mission is still accepted and the
    // countdown flag set. No seconds are lost meanwhile, since Update subtracts scaled time.
    // onclickCloseObjective sets the scale back to 1.
    engine::Time::SetTimeScale(0);
  }

  if (freeMode == 1) {
    LogEvent(events::kUserPlayFreemode);
  } else if (freeMode == 0) {
    LogEvent(events::kUserPlayCareermode);
    // Must precede SetPositions: it makes the vehicle's body kinematic for the move, and in forest
    // level index 8 it replaces opencar, so the start point has to go to the new vehicle.
    AcceptMission();
    SetMissionCoins();
    const int stage = Stage();
    if (stage == 1 && mId != 0) {
      SetPositions();
      SetShown(tutorialTriggers, false);
      SetTutorialHintsShown(false);
    } else if (InScene(scenes::kSnowEnvironment)) {
      SetShown(tutorialTriggers, true);
      SetFullControlSetShown(false);
    }
    // Has to follow the branch above, which shows the tutorial triggers and hides the full
    // controls in the snow scene whatever the stage. At stage 2 this block reverses both; at stage
    // 1 with mId 0 they stand, and the vehicle is not moved to a start point.
    if (stage > 1) {
      SetPositions();
      if (InScene(scenes::kSnowEnvironment)) {
        SetShown(tutorialTriggers, false);
        SetFullControlSetShown(true);
        SetTutorialHintsShown(false);
      }
    }
  }

  if (Stage() == 1 && mId == 0) {
    SetShown(homeTop, false);
    SetShown(homeFTUE, true);
  }
}

void GamePlayController::SetTutorialHintsShown(bool shown) {
  for (const ObjectRef* button : {&gasBtn, &brakeBtn, &leftBtn, &rightBtn, &nosBtn}) SetChildShown(*button, 1, shown);
}

void GamePlayController::SetFullControlSetShown(bool shown) {
  for (const ObjectRef* button : {&handbrake, &drift, &pause, &cameraGP}) SetShown(*button, shown);
}

// Works on the mId that Start settled and returns with the countdown running, while the vehicle's
// release is still pending in a coroutine. When the mission lookup gives null the remaining steps
// still run, which is why later uses of the mission check it.
void GamePlayController::AcceptMission() {
  const int fromMenu = PlayerPrefs::GetInt(keys::kFromMenu);
  const int freeMode = PlayerPrefs::GetInt(keys::kFreeMode);
  // A level entered with Next or Skip skips its intro cutscenes.
  if (fromMenu != 1 && freeMode != 1) HideCutscene();
  SetShown(indicatorpane, true);
  rewardchecker = 0;
  SetLabel(rewardsxtext, "");
  if (fromMenu == 1) {
    // The intro cutscene has the screen; its end shows them again.
    SetShown(MainCamera, false);
    SetShown(maincanvas, false);
  }

  GameObject* mission = MissionAt(mId);
  if (mission) mission->SetActive(true);
  missionAccepted_ = true;
  // The intro has the screen: rivals wait for the player to have it.
  if (mission && fromMenu == 1) HoldOpponents(*mission);
  ClickSound();

  if (InScene(scenes::kForestEnvironment) && mId == 10) BombActive = true;

  // Held still while it is placed; released a moment later whatever vehicle is current then.
  if (GameObject* car = opencar.get()) {
    if (auto* body = car->GetComponent<engine::Rigidbody>()) {
      body->SetIsKinematic(true);
      body->interpolation = engine::RigidbodyInterpolation::None;
    }
  }
  StartCoroutine(ReleaseAfterPlacement());

  if (InScene(scenes::kSnowEnvironment) && mId == 4) {
    if (engine::Image* bar = HealthBar.get()) bar->gameObject()->SetActive(true);
  }
  if (InScene(scenes::kSnowEnvironment) && mId == 6) SetShown(TargetLevelHolder, false);
  if (InScene(scenes::kDesertEnvironment) && mId == 15) {
    // The player drives the police car.
    SetShown(TargetLevelHolder, false);
    SetShown(opencar, false);
  }
  if (InScene(scenes::kDesertEnvironment) && mId == 14) SetShown(lapHolder, true);
  if (InScene(scenes::kForestEnvironment) && mId == 8) {
    // Level index 8 is driven in slot 13. The tag lookup comes after the old vehicle is hidden and
    // the new one activated, so that opencar follows the swap.
    SetShown(opencar, false);
    if (GameObject* swap = CarAt(13)) swap->SetActive(true);
    opencar = GameObject::FindWithTag(game::tags::PlayerParent);
    // Child 4 is the fifth child, so the root needs at least five before it may be fetched.
    if (mission && mission->transform().childCount() > 4)
      mission->transform().GetChild(4)->gameObject().SetActive(false);
  }

  SetShown(controllesbuttons, true);
  if (GameObject* car = SelectedCar()) {
    SetBodyDrag(car, 0.01f);
    // The HUD brake button gives control back.
    SetVehicleControl(car, false);
  }
  // From here Update counts down and decides timed outcomes. currentTime is not set in this
  // method; if it is still zero at the next Update, the forest scene goes straight to
  // ShowlosePanel.
  stoptime = true;

  if (InScene(scenes::kDesertEnvironment) && (mId == 13 || mId == 14)) {
    SetShown(positionHolderHolder, true);
    SetShown(timeHolder, false);
    StartRaceTracking();
  }

  // Overrides the hiding done for a menu entry. At stage 1 the camera and canvas return at once,
  // except for level index 0, which opens with its cutscene. At later stages only index 0 gets
  // them back here; index 5 entered from the menu keeps the camera hidden until delayCamera.
  if (Stage() == 1) {
    if (mId != 0) {
      SetShown(MainCamera, true);
      SetShown(maincanvas, true);
    } else {
      SetShown(MainCamera, false);
      SetShown(maincanvas, false);
      SetShown(openingcutscene, true);
      SetShown(counterdown, true);
      SetChildShown(indicatorpane, 3, false);
      SetChildShown(indicatorpane, 0, false);
    }
  } else if (mId == 0) {
    SetShown(MainCamera, true);
    SetShown(maincanvas, true);
  }
  HideRectBanner();
}

engine::Routine GamePlayController::ReleaseAfterPlacement() {
  // Real time matters because Start may have set the time scale to 0 for the objective panel; a
  // scaled wait would not elapse until it closed.
  co_await engine::WaitForSecondsRealtime{0.25};
  // Read again after the wait, as the vehicle may have been swapped or destroyed in between.
  if (GameObject* car = opencar.get()) {
    if (auto* body = car->GetComponent<engine::Rigidbody>()) {
      body->SetIsKinematic(false);
      body->interpolation = engine::RigidbodyInterpolation::Interpolate;
    }
  }
}

void GamePlayController::SetMissionCoins() {
  // Level index 4 pays 600 and index 15, the last entry, pays 2000.
  if (mId >= 0 && mId < static_cast<int>(kMissionCoins.size()))
    MissionCoin = kMissionCoins[static_cast<std::size_t>(mId)];
}

void GamePlayController::SetPositions() {
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  if (mId < 0 || mId >= static_cast<int>(snowPositions.size())) {
    Log::Errorf("GamePlayController: snowPositions has no start point for level index {} ({} points)", mId,
                snowPositions.size());
    return;
  }
  GameObject* point = snowPositions[static_cast<std::size_t>(mId)].get();
  GameObject* car = opencar.get();
  if (!point || !car) return;
  car->transform().SetPosition(point->transform().position());
  car->transform().SetRotation(point->transform().rotation());
}

// Unlike AcceptMission, it leaves the selected vehicle with control enabled, so the player can
// drive at once.
void GamePlayController::DeclineMission() {
  SetShown(indicatorpane, true);
  ClickSound();
  SetChildShown(opencar, 0, true);
  SetShown(controllesbuttons, true);
  if (GameObject* car = SelectedCar()) {
    SetBodyDrag(car, 0.01f);
    SetVehicleControl(car, true);
  }
  mId = 0;
  HideRectBanner();
}

void GamePlayController::HideCutscene() {
  for (const ObjectRef& cutscene : cutscens) SetShown(cutscene, false);
}

void GamePlayController::onclickCloseObjective() {
  // Undoes the freeze from Start before the reload; Start itself only ever sets the scale to 0.
  engine::Time::SetTimeScale(1);
  SetShown(objectivePanel, false);
  Restart();
}

void GamePlayController::delayPolicecar() {
  // Compares the mission's level number, not the index mId, so this is not the mId == 5 case.
  if (MissionLevelNumber() == 5) SetShown(policecar, true);
}

void GamePlayController::delayCamera() {
  SetShown(MainCamera, true);
  ReleaseOpponents();
}

void GamePlayController::HoldOpponents(GameObject& mission) {
  // Only an intro that plays hands the screen over at its end (delayCamera).
  const auto hasIntro = WorldHooks::Installed().hasIntroCutscene;
  if (!hasIntro || !hasIntro(mission)) return;
  for (platform::VehicleAiDriver* ai : mission.GetComponentsInChildren<platform::VehicleAiDriver>(true)) {
    auto* vehicle = ai->GetComponent<platform::VehicleController>();
    // Skips AI drivers without a vehicle controller and vehicles marked as player-driven, so that
    // only rivals lose control and are later given it back.
    if (!vehicle || vehicle->playerInput) continue;
    vehicle->controlEnabled = false;
    heldOpponents_.emplace_back(vehicle->gameObject());
  }
}

// Held objects may have been destroyed during the intro, hence the check on each reference.
// Clearing the list makes a repeated call do nothing, so delayCamera can run when no rival was
// held.
void GamePlayController::ReleaseOpponents() {
  for (const engine::Ref<GameObject>& held : heldOpponents_)
    if (GameObject* o = held.get())
      if (auto* vehicle = o->GetComponent<platform::VehicleController>()) vehicle->controlEnabled = true;
  heldOpponents_.clear();
}

}  // namespace torvane::game
