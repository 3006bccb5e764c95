/*
 * Gives the level controller its shared base: the class-wide instance, small helpers for panels,
 * labels, vehicles, adverts and analytics events, and the registration of its fields and
 * operations by name. Awake publishes the instance and hands the sound manager a callback that
 * finds the controller through it. The helpers read the stage and vehicle slot from the
 * preferences store and the level number from the current mission, so they hold little state of
 * their own. Where an object they need is absent they do nothing or return a neutral value, some
 * with a log line.
 */
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/world_hooks.h"

#include "engine/reflect/type_builder.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_manager.h"
#include "game/audio/sound_manager.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/mission_open.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"
#include "platform/vehicles/mobile_control.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

void GamePlayController::Awake() {
  // Set without checking for an earlier controller, so the one that awoke last is the one found
  // through the instance.
  instance = this;
  sceneName = engine::World::Current().activeSceneName();
  // Installed by every controller, so the sound manager reaches the live one's music after an
  // outcome even if something else took the seam in between.
  SoundManager::SetGameplayMusicSource([]() -> engine::AudioSource* {
    // Looked up when the sound manager asks and not captured, so the callback can outlast this
    // controller and returns null when none is found.
    GamePlayController* gpc = GamePlayController::instance.get();
    return gpc ? gpc->musicAd.get() : nullptr;
  });
}

// ---------------------------------------------------------------- small helpers

void GamePlayController::SetShown(const ObjectRef& object, bool shown) {
  // An unassigned reference is skipped without a log line, so a caller cannot tell from this call
  // whether anything was shown.
  if (GameObject* o = object.get()) o->SetActive(shown);
}

void GamePlayController::SetLabel(const Ref<engine::Text>& label, std::string text) {
  if (engine::Text* l = label.get()) l->text = std::move(text);
}

void GamePlayController::SetBodyDrag(GameObject* vehicle, float drag) {
  if (!vehicle) return;
  if (auto* body = vehicle->GetComponent<engine::Rigidbody>()) body->drag = drag;
}

void GamePlayController::SetSoundEnabled(GameObject* object, bool on) {
  if (!object) return;
  if (auto* source = object->GetComponent<engine::AudioSource>()) source->SetEnabled(on);
}

void GamePlayController::SetChildShown(const ObjectRef& parent, std::size_t child, bool shown) {
  GameObject* p = parent.get();
  // child is unsigned, so a negative index passed by mistake becomes huge and fails this same
  // test. With 3 children, 0 to 2 pass and 3 is ignored.
  if (!p || child >= p->transform().childCount()) return;
  p->transform().GetChild(child)->gameObject().SetActive(shown);
}

// Read from the store at each call and not cached here, so a changed stage is seen at once; an
// absent key gives 0, which is none of the stages 1 to 3.
int GamePlayController::Stage() { return PlayerPrefs::GetInt(keys::kGameSession); }

int GamePlayController::MissionLevelNumber() {
  // Mission numbers are the level index plus one, so 0 is free to mean that there is no mission.
  const MissionOpen* mission = MissionOpen::instance.get();
  return mission ? mission->levelNumber : 0;
}

int GamePlayController::SelectedSlot() {
  // Accepts slots 0 to 13. A stored 14 or -1 gives slot 0 but is not corrected in the store, so
  // reportedBadSlot_ keeps later calls from logging the same error again.
  const int slot = PlayerPrefs::GetInt(keys::kSelectedCar);
  if (slot >= 0 && slot < keys::kGarageSlots) return slot;
  if (!reportedBadSlot_) {
    reportedBadSlot_ = true;
    Log::Errorf("GamePlayController: stored SelectedCar {} is no garage slot; driving slot 0", slot);
  }
  return 0;
}

GameObject* GamePlayController::CarAt(int slot) const {
  // The garage range and the list's length are separate limits: slot 12 passes SelectedSlot, yet
  // with 10 vehicles assigned it is reported here and gives null. An entry within range can also
  // hold an empty reference, which is not logged, so callers must test the result.
  if (slot < 0 || slot >= static_cast<int>(AllCars.size())) {
    Log::Errorf("GamePlayController: AllCars has no vehicle for slot {} ({} vehicles)", slot, AllCars.size());
    return nullptr;
  }
  return AllCars[static_cast<std::size_t>(slot)].get();
}

GameObject* GamePlayController::MissionAt(int index) const {
  // Takes the 0-based level index, not the mission's own number: index 4 is the mission numbered
  // 5. Negative values must be turned away before the cast to size_t below, which would make -1 a
  // huge index.
  if (index < 0 || index >= static_cast<int>(AllMissions.size())) {
    Log::Errorf("GamePlayController: AllMissions has no mission for level index {} ({} missions)", index,
                AllMissions.size());
    return nullptr;
  }
  return AllMissions[static_cast<std::size_t>(index)].get();
}

void GamePlayController::ClickSound() {
  if (SoundManager* sounds = SoundManager::Instance.get()) sounds->OnClickSound();
}

void GamePlayController::ShowRectBanner() {
  // Showing or hiding a banner without an advert manager passes silently, while the interstitial
  // and rewarded requests below log a warning.
  if (AdManager* ads = AdManager::Instance.get()) ads->ShowRectBannerAd();
}

void GamePlayController::HideRectBanner() {
  if (AdManager* ads = AdManager::Instance.get()) ads->HideRectBannerAd();
}

void GamePlayController::RequestInterstitial(std::function<void()> onAdLoaded, std::function<void()> onAdFailed) {
  AdManager* ads = AdManager::Instance.get();
  // On this path neither callback runs, so a caller cannot count on one of them to carry the level
  // on.
  if (!ads) {
    Log::Warning("GamePlayController: no advert manager; no interstitial requested");
    return;
  }
  // The callbacks are moved into the request, so neither parameter may be used after this line.
  StartCoroutine(ads->RequestInterstitialAd(std::move(onAdLoaded), std::move(onAdFailed)));
}

void GamePlayController::RequestRewarded(int rewID, void (GamePlayController::*reward)()) {
  // The reward callback takes no argument, so the number has to be in the store before the advert
  // is requested; the grant reads it from there.
  PlayerPrefs::SetInt(keys::kRewardID, rewID);
  AdManager* ads = AdManager::Instance.get();
  if (!ads) {
    Log::Warning("GamePlayController: no advert manager; no rewarded advert requested");
    return;
  }
  ads->RequestRewardedAd(Bound(reward));
}

std::function<void()> GamePlayController::Bound(void (GamePlayController::*op)()) {
  // The advert may answer after this scene is gone; then nothing runs.
  return [self = Ref<GamePlayController>(this), op] {
    // The reference is resolved when the advert answers, and it names this one controller, so a
    // controller created later does not receive the reward.
    if (GamePlayController* live = self.get()) (live->*op)();
  };
}

void GamePlayController::LogEvent(std::string_view name) { AnalyticsManager::Instance()->LogEvent(std::string(name)); }

void GamePlayController::LogLevelEvent(std::string_view prefix) {
  // Without a mission MissionLevelNumber gives 0, so this check keeps an event for a level 0 from
  // being sent.
  if (!MissionOpen::instance) {
    Log::Warningf("GamePlayController: no mission has started; {} not sent", prefix);
    return;
  }
  LogEvent(events::LevelEventName(prefix, MissionLevelNumber()));
}

void GamePlayController::LoadLevelScene(int levelIndex) {
  const std::string_view scene = SceneOfLevel(levelIndex);
  // Index 15 is the last with a scene; 16, the LevelCount left by a skip at 15, comes back empty
  // and the player stays here. With the empty case gone, the last branch below can only be desert.
  if (scene.empty()) {
    Log::Warningf("GamePlayController: no scene for level index {}; staying here", levelIndex);
    return;
  }
  if (scene == scenes::kSnowEnvironment)
    Log::Info("SNOW");
  else if (scene == scenes::kForestEnvironment)
    Log::Info("FOREST");
  else
    Log::Info("DESERT");
  // Only the scene name is passed on, and levels share scenes: 3 and 4 both load the snow
  // environment. The level to play must therefore reach the new scene by another way, such as the
  // stored keys.
  engine::SceneManager::LoadScene(std::string(scene));
}

// ---------------------------------------------------------------- vehicle package and race trackers

void GamePlayController::SetVehicleControl(GameObject* vehicle, bool enabled) {
  if (!vehicle) return;
  if (auto* controller = vehicle->GetComponent<platform::VehicleController>()) controller->controlEnabled = enabled;
}

void GamePlayController::SetMobileControlMode(Scheme scheme) {
  // Translates the game's schemes into the vehicle package's modes. There is no default case, so a
  // scheme added later leaves the mode as it was until it gets a case here. SetMode is static, so
  // the mode is not tied to one vehicle.
  switch (scheme) {
    case Scheme::SteeringWheel:
      platform::MobileControl::SetMode(platform::MobileControlMode::SteeringWheel);
      return;
    case Scheme::TouchButtons:
      platform::MobileControl::SetMode(platform::MobileControlMode::TouchScreen);
      return;
    case Scheme::Tilt:
      platform::MobileControl::SetMode(platform::MobileControlMode::Gyroscope);
      return;
  }
}

void GamePlayController::ResetAiDriver(GameObject* racer) {
  if (!racer) return;
  // A racer without an AI driver is passed over, so callers need not sort them out first.
  if (auto* driver = racer->GetComponent<platform::VehicleAiDriver>()) driver->ResetWaypoint();
}

void GamePlayController::StartRaceTracking() {
  const WorldHooks& world = WorldHooks::Installed();
  // The tracker is reached through an installed hook, which is tested before it is called because
  // it may be unset. An unset hook and one that returns false end in the same error.
  if (!world.startRaceTracking || !world.startRaceTracking())
    Log::Error("GamePlayController: the race scene has no positioningManager");
}

// ---------------------------------------------------------------- registration

void GamePlayController::Register(engine::TypeBuilder<GamePlayController>& t) {
  using G = GamePlayController;
  // These strings are the names by which reflection reaches the members, so a member can be
  // renamed in C++ only if its string, odd spelling included, stays as it is.
  t.Field("sceneName", &G::sceneName)
      .Field("mId", &G::mId)
      .Field("LevelNumber", &G::LevelNumber)
      .Field("levelcount", &G::levelcount)
      .Field("MissionCoin", &G::MissionCoin)
      .Field("mInfo", &G::mInfo)
      .Field("currentTime", &G::currentTime)
      .Field("stoptime", &G::stoptime)
      .Field("missionComplete", &G::missionComplete)
      .Field("rewardchecker", &G::rewardchecker)
      .Field("BombActive", &G::BombActive)
      .Field("BombBlast", &G::BombBlast)
      .Field("counterhit", &G::counterhit)
      .Field("lapcount", &G::lapcount)
      .Field("adCounterForSession1", &G::adCounterForSession1);

  // The order of AllCars carries meaning: CarAt uses the garage slot as the index, so moving an
  // entry changes which vehicle a stored SelectedCar drives.
  t.Field("AllCars", &G::AllCars)
      .Field("opencar", &G::opencar)
      .Field("snowPositions", &G::snowPositions)
      .Field("policecar", &G::policecar)
      .Field("policecarposition", &G::policecarposition)
      .Field("racecar", &G::racecar)
      .Field("racecarposition", &G::racecarposition);

  // AllMissions is likewise read by position, with level index 0 first.
  t.Field("AllMissions", &G::AllMissions)
      .Field("cutscens", &G::cutscens)
      .Field("tutorialTriggers", &G::tutorialTriggers)
      .Field("openingcutscene", &G::openingcutscene)
      .Field("counterdown", &G::counterdown);

  t.Field("indicatorpane", &G::indicatorpane)
      .Field("maincanvas", &G::maincanvas)
      .Field("MainCamera", &G::MainCamera)
      .Field("objectivePanel", &G::objectivePanel)
      .Field("loadingPanel", &G::loadingPanel)
      .Field("popupMissionComplete", &G::popupMissionComplete)
      .Field("popupMissionFailed", &G::popupMissionFailed)
      .Field("popupPause", &G::popupPause)
      .Field("popupreward2x", &G::popupreward2x)
      .Field("rewardedVideoPanel", &G::rewardedVideoPanel)
      .Field("homeTop", &G::homeTop)
      .Field("homeFTUE", &G::homeFTUE);

  t.Field("controllesbuttons", &G::controllesbuttons)
      .Field("gasBtn", &G::gasBtn)
      .Field("brakeBtn", &G::brakeBtn)
      .Field("leftBtn", &G::leftBtn)
      .Field("rightBtn", &G::rightBtn)
      .Field("nosBtn", &G::nosBtn)
      .Field("handbrake", &G::handbrake)
      .Field("drift", &G::drift)
      .Field("pause", &G::pause)
      .Field("cameraGP", &G::cameraGP)
      .Field("Nos", &G::Nos)
      .Field("SpwanButton", &G::SpwanButton);

  t.Field("timerText", &G::timerText)
      .Field("UIText", &G::UIText)
      .Field("coinText", &G::coinText)
      .Field("timeHolder", &G::timeHolder)
      .Field("TimerArrow", &G::TimerArrow)
      .Field("HealthBar", &G::HealthBar)
      .Field("TotalTarget", &G::TotalTarget)
      .Field("RemaingTarget", &G::RemaingTarget)
      .Field("TargetLevelHolder", &G::TargetLevelHolder)
      .Field("lapHolder", &G::lapHolder)
      .Field("lapText", &G::lapText)
      .Field("positionHolderHolder", &G::positionHolderHolder)
      .Field("nosFillBar", &G::nosFillBar)
      .Field("nosFillBarSteering", &G::nosFillBarSteering)
      .Field("airFlow", &G::airFlow)
      .Field("MissionCompetedCoin", &G::MissionCompetedCoin)
      .Field("rewardsxtext", &G::rewardsxtext)
      .Field("ReawrdInfoText", &G::ReawrdInfoText)
      .Field("lossReasonText", &G::lossReasonText)
      .Field("Reward2xButton", &G::Reward2xButton)
      .Field("skipLevelButton", &G::skipLevelButton)
      .Field("CheckpointM2Desert", &G::CheckpointM2Desert)
      .Field("AIcar1M2D", &G::AIcar1M2D)
      .Field("AIcar2M2D", &G::AIcar2M2D)
      .Field("explosion", &G::explosion)
      .Field("particaleslevelcomplete", &G::particaleslevelcomplete)
      .Field("particaleVictory", &G::particaleVictory)
      .Field("particaleLoss", &G::particaleLoss);

  // The names ending in "a" are separate fields beside the plain ones, not aliases, so both sets
  // need registering.
  t.Field("steeringSelected", &G::steeringSelected)
      .Field("UIButtonSelected", &G::UIButtonSelected)
      .Field("TiltSelected", &G::TiltSelected)
      .Field("steeringSelecteda", &G::steeringSelecteda)
      .Field("UIButtonSelecteda", &G::UIButtonSelecteda)
      .Field("TiltSelecteda", &G::TiltSelecteda)
      .Field("musiconbtn", &G::musiconbtn)
      .Field("musicoffbtn", &G::musicoffbtn)
      .Field("soundonbtn", &G::soundonbtn)
      .Field("soundoffbtn", &G::soundoffbtn);

  t.Field("soundAd", &G::soundAd).Field("musicAd", &G::musicAd).Field("hornSource", &G::hornSource);

  // Level start.
  t.Op("AcceptMission", &G::AcceptMission)
      .Op("SetMissionCoins", &G::SetMissionCoins)
      .Op("SetPositions", &G::SetPositions)
      .Op("DeclineMission", &G::DeclineMission)
      .Op("HideCutscene", &G::HideCutscene)
      .Op("onclickCloseObjective", &G::onclickCloseObjective)
      .Op("delayPolicecar", &G::delayPolicecar)
      .Op("delayCamera", &G::delayCamera);
  // Countdown and HUD.
  t.Op("coinDisplay", &G::coinDisplay)
      .Op("AddCoinsGamePlay", &G::AddCoinsGamePlay)
      .Op("Horn", &G::Horn)
      .Op("DragOn", &G::DragOn)
      .Op("enabaleMinimap", &G::enabaleMinimap)
      .Op("HideTimerArrow", &G::HideTimerArrow)
      .Op("resetspwanButton", &G::resetspwanButton)
      .Op("showRectanglebanner", &G::showRectanglebanner)
      .Op("oncarsound", &G::oncarsound)
      .Op("offcarsound", &G::offcarsound);
  // Outcome.
  t.Op("ShowVictoryPanel", &G::ShowVictoryPanel)
      .Op("ShowlosePanel", &G::ShowlosePanel)
      .Op("LevelComplete", &G::LevelComplete)
      .Op("Levelfailed", &G::Levelfailed)
      .Op("DisableALLMissionsAfterCompleteFailed", &G::DisableALLMissionsAfterCompleteFailed)
      .Op("showInterLevelComplete", &G::showInterLevelComplete)
      .Op("showInterLevelFailed", &G::showInterLevelFailed)
      .Op("OnclickNext", &G::OnclickNext)
      .Op("Restart", &G::Restart)
      .Op("Onclickrestart", &G::Onclickrestart)
      .Op("SetRewardedIdSkip", &G::SetRewardedIdSkip)
      .Op("SkipLevel", &G::SkipLevel)
      .Op("SetRewardedId", &G::SetRewardedId)
      .Op("GiveReward", &G::GiveReward)
      .Op("onclickreward2x", &G::onclickreward2x)
      .Op("DoubleYouReward", &G::DoubleYouReward)
      .Op("Home", &G::Home)
      .Op("onClickHomeFTUE", &G::onClickHomeFTUE)
      .Op("LevelCompleteHomeForEvent", &G::LevelCompleteHomeForEvent)
      .Op("LevelFailHomeForEvent", &G::LevelFailHomeForEvent);
  // Pause, settings, control schemes and audio.
  t.Op("OnclickPause", &G::OnclickPause)
      .Op("showInterPause", &G::showInterPause)
      .Op("OnclickResume", &G::OnclickResume)
      .Op("Setting", &G::Setting)
      .Op("showInterSetting", &G::showInterSetting)
      .Op("Apply", &G::Apply)
      .Op("OnclickOk", &G::OnclickOk)
      .Op("ControlsActivation", &G::ControlsActivation)
      .Op("steering", &G::steering)
      .Op("UIButtons", &G::UIButtons)
      .Op("Tilt", &G::Tilt)
      .Op("steeringa", &G::steeringa)
      .Op("UIButtonsa", &G::UIButtonsa)
      .Op("Tilta", &G::Tilta)
      .Op("UpdateAudios", &G::UpdateAudios)
      .Op("onclickMusicOff", &G::onclickMusicOff)
      .Op("oncllickMusicOn", &G::oncllickMusicOn)
      .Op("onclickSoundOff", &G::onclickSoundOff)
      .Op("oncllickSoundOn", &G::oncllickSoundOn)
      .Op("PauseHomeForEvent", &G::PauseHomeForEvent);

  // Exposes the same instance that Awake sets, so reflection also sees the controller that awoke
  // last.
  t.ClassWideInstance("instance", &G::instance);
}


}  // namespace torvane::game
