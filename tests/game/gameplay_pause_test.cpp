/*
 * Checks what a player can change while a level runs: pause and resume, settings, control scheme
 * and audio. Pausing and opening the settings both take the controls and the map away and brake
 * the vehicle, and each has a counterpart that must restore them along with drag and time scale.
 * Control and audio choices are PlayerPrefs keys that are applied at scene start and rewritten by
 * the buttons, so tests set a key before Play or press a handler and read the key back. Several
 * tests first put an object into the wrong state, so that a check cannot pass on an untouched
 * value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vehicles/mobile_control.h"
#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

// ---------------------------------------------------------------- pause and resume

TEST_F(GameplayTest, PauseAdvertsArePacedByThePlayerStage) {
  // Both lists have one entry per pause and must be equally long, since one index reads both. Load
  // counts add up over the case. At stage 1 every second pause loads an advert and freezes time,
  // hence 0, 1, 1, 2; at stage 2 each pause does. Offline, time still freezes but nothing loads.
  struct Case {
    int stage;
    bool connected;
    std::vector<double> scaleAfterPause;
    std::vector<int> loadsAfterPause;
  };
  for (const Case& c : {Case{1, true, {1, 0, 1, 0}, {0, 1, 1, 2}}, Case{2, true, {0, 0, 0}, {1, 2, 3}},
                        Case{3, false, {0, 0}, {0, 0}}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + (c.connected ? "" : " offline"));
    Relaunch();
    PlayerPrefs::SetInt("GameSession", c.stage);
    MakeServices(c.connected);
    Play(3, 3, c.stage);
    GamePlayController& g = *level.gpc;
    // Loads from entering the level are subtracted, so that only the pauses count.
    const std::size_t before = InterstitialLoads();
    for (std::size_t i = 0; i < c.scaleAfterPause.size(); ++i) {
      SCOPED_TRACE("pause " + std::to_string(i + 1));
      g.OnclickPause();
      EXPECT_EQ(engine::Time::timeScale(), c.scaleAfterPause[i]);
      RunFor(4);  // the advert waits in real time, frozen or not
      EXPECT_EQ(static_cast<int>(InterstitialLoads() - before), c.loadsAfterPause[i]);
      g.OnclickResume();
      EXPECT_EQ(engine::Time::timeScale(), 1);
    }
  }
}

TEST_F(GameplayTest, PauseHidesAndBrakesTheVehicleAndStopsTheCountdown) {
  // A vehicle other than the first shows that the pause acts on the selected one.
  PlayerPrefs::SetInt("SelectedCar", 4);
  Play(2, 2, 3);
  GamePlayController& g = *level.gpc;
  g.OnclickPause();
  EXPECT_FALSE(level.cars[4]->activeSelf());
  EXPECT_FLOAT_EQ(DragOf(level.cars[4]), 30);
  // The countdown is halted by this flag and not by the time scale alone, which a new player's
  // first pause leaves at 1.
  EXPECT_FALSE(g.stoptime);
  EXPECT_FALSE(Shown(g.indicatorpane));
  EXPECT_TRUE(Shown(g.popupPause));
  EXPECT_FALSE(Shown(g.controllesbuttons));
  EXPECT_FALSE(level.police->GetComponent<engine::AudioSource>()->enabled());
  EXPECT_EQ(PlayerPrefs::GetInt("ADCounter"), 1);
  g.OnclickResume();
  g.OnclickPause();
  EXPECT_EQ(PlayerPrefs::GetInt("ADCounter"), 2);
  // At stage 3 this counter simply runs on with ADCounter, so the second pause brings both to 2.
  EXPECT_EQ(g.adCounterForSession1, 2) << "only a new player's counter starts over";
}

TEST_F(GameplayTest, ResumeGivesTheLevelBackAndTheCountdownRunsOnFromWhereItStopped) {
  PlayerPrefs::SetInt("GameSession", 3);
  MakeServices();
  PlayerPrefs::SetInt("SelectedCar", 4);
  missionTimes[2] = 30;
  Play(2, 2);
  GamePlayController& g = *level.gpc;
  g.OnclickPause();
  // Gives the chasers braking drag by hand, so the 0.01 expected after resuming must come from
  // OnclickResume.
  for (GameObject* o : {level.police, level.race}) o->GetComponent<engine::Rigidbody>()->drag = 30;
  const float stopped = g.currentTime;
  RunFor(2);
  EXPECT_FLOAT_EQ(g.currentTime, stopped);

  g.OnclickResume();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(g.stoptime);
  EXPECT_TRUE(level.cars[4]->activeSelf());
  EXPECT_TRUE(Shown(g.indicatorpane));
  EXPECT_TRUE(Shown(g.controllesbuttons));
  EXPECT_FALSE(Shown(g.popupPause));
  for (GameObject* o : {level.cars[4], level.police, level.race}) EXPECT_FLOAT_EQ(DragOf(o), 0.01f) << o->name();
  EXPECT_TRUE(level.police->GetComponent<engine::AudioSource>()->enabled());
  EXPECT_FALSE(ads::AdNetwork::Current().RectShown());
  // Six frames of play must take exactly six frame lengths off the stopped value: the two paused
  // seconds are not made up for. The tolerance absorbs float rounding.
  Frames(6);
  EXPECT_NEAR(g.currentTime, stopped - 6 * kFrame, 1e-4);
}

TEST_F(GameplayTest, ThePoliceMissionKeepsThePlayersVehicleHiddenOverAPauseAndBringsTheSirenBack) {
  Play(15, 15);
  GamePlayController& g = *level.gpc;
  // The vehicle is hidden from the start here, so a resume that simply switched it back on, as in
  // other levels, would put a second car into the scene.
  ASSERT_FALSE(g.opencar->activeSelf());
  g.OnclickPause();
  EXPECT_FALSE(level.police->GetComponent<engine::AudioSource>()->enabled());
  g.OnclickResume();
  EXPECT_FALSE(g.opencar->activeSelf()) << "level number 16: the player drives the police car";
  EXPECT_TRUE(level.police->GetComponent<engine::AudioSource>()->enabled());
}

// ---------------------------------------------------------------- settings

TEST_F(GameplayTest, SettingsStopTheVehicleBehindAnInterstitialWithoutFreezingAndApplyGivesItBack) {
  PlayerPrefs::SetInt("GameSession", 3);
  MakeServices();
  Play(3, 3);
  GamePlayController& g = *level.gpc;
  GameObject* car = g.opencar.get();
  auto* body = car->GetComponent<engine::Rigidbody>();
  // Placement holds the vehicle at first; the speed set below has to be given after the release.
  RunFor(0.3);  // released after placement
  body->SetVelocity({0, 0, 20});
  const float drag = body->drag;
  const std::size_t loads = InterstitialLoads();

  // Must come before Setting, which starts the load. The failed attempt still counts as a load
  // below.
  ads::AdNetwork::Current().SetLoadSucceeds(false);
  g.Setting();
  EXPECT_FLOAT_EQ(body->speed(), 0);
  EXPECT_GT(body->drag, drag);
  EXPECT_FALSE(Shown(g.indicatorpane));
  EXPECT_FALSE(Shown(g.controllesbuttons));
  // Unlike a pause at this stage, the settings stop the vehicle through speed and drag while time
  // runs on.
  EXPECT_EQ(engine::Time::timeScale(), 1);
  RunFor(2);
  EXPECT_EQ(InterstitialLoads(), loads + 1);
  EXPECT_TRUE(ads::AdNetwork::Current().RectShown()) << "a failed load brings the rectangle banner";

  // Freezes time by hand, since Setting did not, to show that Apply restores the scale in any
  // case.
  engine::Time::SetTimeScale(0);
  g.Apply();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FLOAT_EQ(body->drag, 0.01f);
  EXPECT_TRUE(Shown(g.indicatorpane));
  EXPECT_TRUE(Shown(g.controllesbuttons));
  EXPECT_FALSE(ads::AdNetwork::Current().RectShown());
}

TEST_F(GameplayTest, ASettingsInterstitialThatLoadsBringsNoBanner) {
  PlayerPrefs::SetInt("GameSession", 3);
  MakeServices();
  Play(3, 3);
  level.gpc->Setting();
  RunFor(4);
  // The counterpart of the failed load above: the advert is shown once and the banner stays away.
  EXPECT_EQ(ads::AdNetwork::Current().ShowCount(ads::AdFormat::Interstitial), 1u);
  EXPECT_FALSE(ads::AdNetwork::Current().RectShown());
}

TEST_F(GameplayTest, OkGivesTheLevelBackAndReleasesTheSnowChasers) {
  Play(3, 3);
  GamePlayController& g = *level.gpc;
  // Sets up the stopped state directly instead of opening the settings, so the test covers
  // OnclickOk alone, including its effect on both chasers.
  for (GameObject* o : {g.opencar.get(), level.police, level.race}) o->GetComponent<engine::Rigidbody>()->drag = 30;
  g.controllesbuttons->SetActive(false);
  engine::Time::SetTimeScale(0);
  g.OnclickOk();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_TRUE(Shown(g.controllesbuttons));
  for (GameObject* o : {g.opencar.get(), level.police, level.race}) EXPECT_FLOAT_EQ(DragOf(o), 0.01f) << o->name();
}

// ---------------------------------------------------------------- control schemes

TEST_F(GameplayTest, SceneStartShowsTheMarkOfTheStoredScheme) {
  using Mode = platform::MobileControlMode;
  // Schemes 1, 2 and 3 each light one mark and must clear the tilt mark set below. For 0 and 7
  // mode and mark disagree: touch buttons drive while the tilt mark stays.
  struct Case {
    int stored;
    Mode mode;
    bool steering, buttons, tilt;
  };
  // Before start the scene shows the tilt mark: a value without a scheme leaves it so, and
  // drives with touch buttons whatever mode the package was left in.
  tweak = [](Level& l) { l.gpc->TiltSelected->SetActive(true); };
  for (const Case& c :
       {Case{1, Mode::SteeringWheel, true, false, false}, Case{2, Mode::TouchScreen, false, true, false},
        Case{3, Mode::Gyroscope, false, false, true}, Case{0, Mode::TouchScreen, false, false, true},
        Case{7, Mode::TouchScreen, false, false, true}}) {
    SCOPED_TRACE("Controls " + std::to_string(c.stored));
    PlayerPrefs::SetInt("Controls", c.stored);
    // Repeated in each round, so the expected TouchScreen cannot be left over from the round
    // before.
    platform::MobileControl::SetMode(Mode::Gyroscope);
    Play(1, 1);
    GamePlayController& g = *level.gpc;
    EXPECT_EQ(platform::MobileControl::mode(), c.mode);
    EXPECT_EQ(Shown(g.steeringSelected), c.steering);
    EXPECT_EQ(Shown(g.UIButtonSelected), c.buttons);
    EXPECT_EQ(Shown(g.TiltSelected), c.tilt);
    // The second set of marks follows its own buttons only, not the stored value at start.
    EXPECT_FALSE(Shown(g.steeringSelecteda) || Shown(g.UIButtonSelecteda) || Shown(g.TiltSelecteda));
  }
}

TEST_F(GameplayTest, EachSchemeButtonStoresItsSchemeAndMovesOnlyItsOwnSetOfMarks) {
  Play(1, 1);
  GamePlayController& g = *level.gpc;
  using Mode = platform::MobileControlMode;
  g.steering();
  EXPECT_EQ(platform::MobileControl::mode(), Mode::SteeringWheel);
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 1);
  EXPECT_TRUE(Shown(g.steeringSelected));
  g.UIButtons();
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 2);
  EXPECT_FALSE(Shown(g.steeringSelected));
  EXPECT_TRUE(Shown(g.UIButtonSelected));

  EXPECT_EQ(platform::MobileControl::mode(), Mode::TouchScreen);
  // The handlers ending in "a" write the same key and mode as the others but light the second set,
  // so from here the two sets can show different schemes.
  g.Tilta();
  EXPECT_EQ(platform::MobileControl::mode(), Mode::Gyroscope);
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 3);
  EXPECT_TRUE(Shown(g.TiltSelecteda));
  EXPECT_FALSE(Shown(g.steeringSelecteda));
  EXPECT_TRUE(Shown(g.UIButtonSelected)) << "the first set is left as it was";
  EXPECT_FALSE(Shown(g.TiltSelected));
  g.steeringa();
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 1);
  EXPECT_TRUE(Shown(g.steeringSelecteda));
  EXPECT_FALSE(Shown(g.TiltSelecteda));
  // Tilt marks the first set, then UIButtonsa overrides the stored scheme with 2 and marks the
  // second. The first set goes on showing tilt although touch buttons are in force.
  g.Tilt();
  g.UIButtonsa();
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 2);
  EXPECT_TRUE(Shown(g.TiltSelected));
  EXPECT_TRUE(Shown(g.UIButtonSelecteda));
}

// ---------------------------------------------------------------- audio

TEST_F(GameplayTest, SceneStartAppliesTheStoredAudioSettings) {
  struct Case {
    // The stored values are inverted: 0 means on and 1 means off.
    int music, sound;
    bool musicOn, effectsOn, vehicleSoundsOn;
  };
  for (const Case& c : {Case{0, 0, true, true, true}, Case{1, 1, false, false, false}, Case{1, 0, false, true, true}}) {
    SCOPED_TRACE("Music " + std::to_string(c.music) + " Sound " + std::to_string(c.sound));
    PlayerPrefs::SetInt("Music", c.music);
    PlayerPrefs::SetInt("Sound", c.sound);
    PlayerPrefs::SetInt("SelectedCar", 0);
    Play(1, 1);
    GamePlayController& g = *level.gpc;
    EXPECT_EQ(g.musicAd->enabled(), c.musicOn);
    EXPECT_EQ(Shown(g.musiconbtn), c.musicOn);
    EXPECT_EQ(Shown(g.musicoffbtn), !c.musicOn);
    EXPECT_EQ(g.soundAd->enabled(), c.effectsOn);
    EXPECT_EQ(Shown(g.soundonbtn), c.effectsOn);
    EXPECT_EQ(Shown(g.soundoffbtn), !c.effectsOn);

    // The second child of the vehicle carries its sounds; car 0 is selected above so that this is
    // the one being driven.
    GameObject* group = &level.cars[0]->transform().GetChild(1)->gameObject();
    EXPECT_TRUE(group->activeSelf()) << "vehicle sounds switch 0.2 s after start";
    // Switched off in between: the delayed switch-on must still come.
    if (c.vehicleSoundsOn) level.gpc->offcarsound();
    RunFor(0.1);
    // At 0.1 s the delayed switch is still pending, so the group has the opposite of its final
    // state: switched off by hand if it is to come on, still active if it is to go off. At 0.25 s
    // the switch has happened.
    EXPECT_EQ(group->activeSelf(), !c.vehicleSoundsOn);
    RunFor(0.15);
    EXPECT_EQ(group->activeSelf(), c.vehicleSoundsOn);
  }
}

TEST_F(GameplayTest, AudioValuesOutsideTheSettingsChangeNothing) {
  PlayerPrefs::SetInt("Music", 2);
  PlayerPrefs::SetInt("Sound", -1);
  // Music is turned off before start, so a fallback to "on" for the value 2 would show.
  tweak = [](Level& l) {
    l.gpc->musicAd->SetEnabled(false);
    l.gpc->musiconbtn->SetActive(false);
  };
  Play(1, 1);
  GamePlayController& g = *level.gpc;
  EXPECT_FALSE(g.musicAd->enabled());
  EXPECT_FALSE(Shown(g.musiconbtn));
  EXPECT_TRUE(Shown(g.musicoffbtn));
  // Both sound buttons visible at once is a state that neither setting produces, which shows that
  // -1 touched nothing.
  EXPECT_TRUE(Shown(g.soundonbtn));
  EXPECT_TRUE(Shown(g.soundoffbtn));
  EXPECT_FALSE(g.IsInvoking("oncarsound") || g.IsInvoking("offcarsound"));
}

TEST_F(GameplayTest, TheAudioTogglesSwitchAtOnceAndStoreTheSetting) {
  PlayerPrefs::SetInt("SelectedCar", 0);
  Play(1, 1);
  // Passes the 0.2 s vehicle sound switch from scene start, which could otherwise change the group
  // in the middle of the checks.
  RunFor(0.3);
  GamePlayController& g = *level.gpc;
  GameObject& group = level.cars[0]->transform().GetChild(1)->gameObject();
  const bool iconsOn = Shown(g.musiconbtn);

  // The handler names run against their effect: oncllickMusicOn turns the music off and stores 1,
  // onclickMusicOff turns it on and stores 0. The sound pair works the same way.
  g.oncllickMusicOn();
  EXPECT_FALSE(g.musicAd->enabled());
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
  g.onclickMusicOff();
  EXPECT_TRUE(g.musicAd->enabled());
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 0);

  g.oncllickSoundOn();
  EXPECT_FALSE(g.soundAd->enabled());
  EXPECT_FALSE(group.activeSelf());
  EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
  g.onclickSoundOff();
  EXPECT_TRUE(g.soundAd->enabled());
  EXPECT_TRUE(group.activeSelf()) << "without delay";
  EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 0);
  EXPECT_EQ(Shown(g.musiconbtn), iconsOn) << "the buttons' own bindings swap the icons";
}

}  // namespace
}  // namespace torvane::game::gameplay_test
