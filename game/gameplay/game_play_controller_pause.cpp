// Pause and resume with the paced interstitial, the settings panel, the driving control
// schemes and the music and sound toggles.
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/audio/car_sounds_disabale.h"
#include "game/foundation/career_levels.h"
#include "game/foundation/prefs_keys.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/world_hooks.h"
#include "game/services/analytics_events.h"

namespace torvane::game {

using engine::GameObject;
using engine::PlayerPrefs;

namespace {
/// The mission whose pause and resume keep the player's vehicle and handle the police siren.
constexpr int kPoliceLevelNumber = 16;
// Strong enough to hold a body during a pause; the resume handlers put back the driving value
// below.
constexpr float kPausedDrag = 30;
constexpr float kDrivingDrag = 0.01f;
}  // namespace

// Stops the countdown, siren and car and swaps the controls for the pause popup. Freezing time is
// left to showInterPause, so it happens only on pauses that ask for an advert.
void GamePlayController::OnclickPause() {
  SetShown(opencar, false);
  ++adCounterForSession1;
  PlayerPrefs::SetInt(keys::kADCounter, adCounterForSession1);
  // Reads the other way round from its name: pause, win and loss set it to false, and resume sets
  // it to true.
  stoptime = false;
  SetShown(indicatorpane, false);
  if (InScene(scenes::kSnowEnvironment)) SetSoundEnabled(policecar.get(), false);

  // A new player sees an advert on every second pause of a scene, everybody else on every pause.
  const int stage = Stage();
  // The first pause counts 1 and shows nothing; the second counts 2, asks for an advert and
  // restarts the member at 0. The stored 2 is replaced by 1 on the next pause.
  if (stage == 1 && PlayerPrefs::GetInt(keys::kADCounter) == 2) {
    adCounterForSession1 = 0;
    showInterPause();
  } else if (stage > 1) {
    showInterPause();
  }

  if (!InScene(scenes::kFreeWorld) && MissionLevelNumber() == kPoliceLevelNumber)
    SetSoundEnabled(policecar.get(), false);
  if (GameObject* car = SelectedCar()) {
    // Set before the object is switched off, so the body already carries the high drag if it
    // becomes active again.
    SetBodyDrag(car, kPausedDrag);
    car->SetActive(false);
  }
  SetShown(popupPause, true);
  SetShown(controllesbuttons, false);
}

// Passes the banner for both outcomes of the request, so it appears whether the interstitial was
// shown or failed.
void GamePlayController::showInterPause() {
  const std::function<void()> banner = Bound(&GamePlayController::ShowRectBanner);
  RequestInterstitial(banner, banner);
  // The advert waits in real time, so it goes on while the scene is frozen.
  engine::Time::SetTimeScale(0);
}

// Mirror of OnclickPause: whatever that stops has to be started again here, so a change to one
// usually needs its counterpart in the other.
void GamePlayController::OnclickResume() {
  // Needed after a pause that froze the scene; harmless after one that did not.
  engine::Time::SetTimeScale(1);
  stoptime = true;
  if (MissionLevelNumber() != kPoliceLevelNumber)
    SetShown(opencar, true);
  else
    SetSoundEnabled(policecar.get(), true);
  SetShown(indicatorpane, true);
  ClickSound();
  SetBodyDrag(SelectedCar(), kDrivingDrag);
  if (InScene(scenes::kSnowEnvironment)) {
    SetBodyDrag(policecar.get(), kDrivingDrag);
    SetSoundEnabled(policecar.get(), true);
    SetBodyDrag(racecar.get(), kDrivingDrag);
  }
  SetShown(popupPause, false);
  SetShown(controllesbuttons, true);
  HideRectBanner();
}

// Holds the car with zero speed and a drag step instead of freezing time. Each hook is tested on
// its own because either may still be unset.
void GamePlayController::Setting() {
  SetShown(indicatorpane, false);
  ClickSound();
  const WorldHooks& world = WorldHooks::Installed();
  if (world.setPlayerSpeed) world.setPlayerSpeed(0);
  if (world.increasePlayerDrag) world.increasePlayerDrag();
  SetShown(controllesbuttons, false);
  showInterSetting();
}

void GamePlayController::showInterSetting() {
  // Only the second callback carries the banner; the first is left empty, unlike the pause
  // request, which fills both.
  RequestInterstitial(nullptr, Bound(&GamePlayController::ShowRectBanner));
}

// Undoes Setting: the drag returns to its driving value, and the controls and indicator come back.
void GamePlayController::Apply() {
  SetShown(indicatorpane, true);
  ClickSound();
  HideRectBanner();
  SetBodyDrag(SelectedCar(), kDrivingDrag);
  engine::Time::SetTimeScale(1);
  SetShown(controllesbuttons, true);
}

// Close to Apply, but it also frees the two chasers in the snow scene and leaves the banner alone.
void GamePlayController::OnclickOk() {
  engine::Time::SetTimeScale(1);
  SetShown(indicatorpane, true);
  ClickSound();
  SetBodyDrag(SelectedCar(), kDrivingDrag);
  if (InScene(scenes::kSnowEnvironment)) {
    SetBodyDrag(policecar.get(), kDrivingDrag);
    SetBodyDrag(racecar.get(), kDrivingDrag);
  }
  SetShown(controllesbuttons, true);
}

void GamePlayController::PauseHomeForEvent() { LogEvent(events::kUserClickCareerPauseHome); }

// ---------------------------------------------------------------- control schemes

void GamePlayController::ControlsActivation() {
  // Nothing chosen drives with touch buttons.
  SetMobileControlMode(Scheme::TouchButtons);
  const int stored = PlayerPrefs::GetInt(keys::kControls);
  // The range check must come before the cast, since the number is read from storage. A stored 0
  // or 4 keeps the touch buttons set above and leaves the marks untouched.
  if (stored < 1 || stored > 3) return;
  const auto scheme = static_cast<Scheme>(stored);
  SetMobileControlMode(scheme);
  ShowSchemeMark(scheme, false);
}

// Applies the scheme at once and stores its number, which ControlsActivation reads back. The
// second flag only picks which of two sets of marks is updated.
void GamePlayController::ChooseScheme(Scheme scheme, bool second) {
  ClickSound();
  SetMobileControlMode(scheme);
  PlayerPrefs::SetInt(keys::kControls, static_cast<int>(scheme));
  ShowSchemeMark(scheme, second);
}

// Each mark is set by comparison with the chosen scheme, so the previous choice is cleared in the
// same pass. The other set of marks is not touched.
void GamePlayController::ShowSchemeMark(Scheme scheme, bool second) {
  SetShown(second ? steeringSelecteda : steeringSelected, scheme == Scheme::SteeringWheel);
  SetShown(second ? UIButtonSelecteda : UIButtonSelected, scheme == Scheme::TouchButtons);
  SetShown(second ? TiltSelecteda : TiltSelected, scheme == Scheme::Tilt);
}

void GamePlayController::steering() { ChooseScheme(Scheme::SteeringWheel, false); }
void GamePlayController::UIButtons() { ChooseScheme(Scheme::TouchButtons, false); }
void GamePlayController::Tilt() { ChooseScheme(Scheme::Tilt, false); }
void GamePlayController::steeringa() { ChooseScheme(Scheme::SteeringWheel, true); }
void GamePlayController::UIButtonsa() { ChooseScheme(Scheme::TouchButtons, true); }
void GamePlayController::Tilta() { ChooseScheme(Scheme::Tilt, true); }

// ---------------------------------------------------------------- audio

void GamePlayController::UpdateAudios() {
  const int music = PlayerPrefs::GetInt(keys::kMusic);
  // In both audio keys 0 means on and 1 means off; with another value the source and its buttons
  // stay as they are.
  if (music == 0 || music == 1) {
    const bool on = music == 0;
    if (engine::AudioSource* source = musicAd.get()) source->SetEnabled(on);
    SetShown(musicoffbtn, !on);
    SetShown(musiconbtn, on);
  }
  const int sound = PlayerPrefs::GetInt(keys::kSound);
  if (sound == 0 || sound == 1) {
    const bool on = sound == 0;
    if (engine::AudioSource* source = soundAd.get()) SetSoundEnabled(source->gameObject(), on);
    SetShown(soundoffbtn, !on);
    SetShown(soundonbtn, on);
    // Car sounds follow after a short delay through a call by name, so these strings must match
    // the method names.
    Invoke(on ? "oncarsound" : "offcarsound", 0.2);
  }
}

// Goes against its name: it switches the music on and stores 0, the value UpdateAudios reads as
// on.
void GamePlayController::onclickMusicOff() {
  if (engine::AudioSource* source = musicAd.get()) source->SetEnabled(true);
  PlayerPrefs::SetInt(keys::kMusic, 0);
}

// The counterpart: switches the music off and stores 1.
void GamePlayController::oncllickMusicOn() {
  if (engine::AudioSource* source = musicAd.get()) source->SetEnabled(false);
  PlayerPrefs::SetInt(keys::kMusic, 1);
}

// Switches sound on. The car sounds are called directly here, without the delay used in
// UpdateAudios.
void GamePlayController::onclickSoundOff() {
  if (engine::AudioSource* source = soundAd.get()) SetSoundEnabled(source->gameObject(), true);
  oncarsound();
  PlayerPrefs::SetInt(keys::kSound, 0);
}

// Silences the sound source and the car sounds together, then stores 1 so that UpdateAudios
// repeats the choice.
void GamePlayController::oncllickSoundOn() {
  if (engine::AudioSource* source = soundAd.get()) SetSoundEnabled(source->gameObject(), false);
  offcarsound();
  PlayerPrefs::SetInt(keys::kSound, 1);
}

}  // namespace torvane::game
