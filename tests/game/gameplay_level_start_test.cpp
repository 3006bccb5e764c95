/*
 * Checks the state of a gameplay scene just after it is entered: which level the stored keys
 * choose, which vehicle is driven and where it stands, which controls and panels show, and how the
 * mission and its briefing begin. A test writes PlayerPrefs keys first, plus missionTimes or tweak
 * where needed, then calls Enter or Play and reads the result through level. That order matters
 * because the controller picks its level from the keys at scene start. mId is a zero-based index,
 * while mission numbers and event names count from one. After a reload the controller must be read
 * again from level.gpc.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;

// ---------------------------------------------------------------- level choice

struct ChoiceCase {
  // Becomes the test's name after the generator below replaces the characters that are not letters
  // or digits, so two cases must not end up with the same text.
  const char* what;
  // Stored keys in the order the cases list them: PlayingPlayedLevel, LevelCount,
  // CurrentSelectedLevel, SkipLevel, FromMenu, FreeMode. They are all plain ints, so swapping two
  // values in a case still compiles.
  int ppl, lc, csl, sk, fromMenu, freeMode;
  // Expected zero-based level index. Outside free mode it also decides which scene the test
  // enters.
  int level;
};

class LevelChoiceTest : public GameplayTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The cases fix an order of rules. A set SkipLevel gives LevelCount. Otherwise a replay pointer
// that has reached or passed LevelCount gives LevelCount, so 6 against 4 yields 4. Below the
// frontier, the list and free mode take the larger of selection and replay pointer, so 2 and 4
// yield 4, while Next takes the replay pointer.
TEST_P(LevelChoiceTest, SceneStartChoosesTheLevelFromTheStoredKeys) {
  const ChoiceCase& c = GetParam();
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("PlayingPlayedLevel", c.ppl);
  PlayerPrefs::SetInt("LevelCount", c.lc);
  PlayerPrefs::SetInt("CurrentSelectedLevel", c.csl);
  PlayerPrefs::SetInt("SkipLevel", c.sk);
  PlayerPrefs::SetInt("FromMenu", c.fromMenu);
  PlayerPrefs::SetInt("FreeMode", c.freeMode);
  // The scene has to match the level, since the career levels are spread over snow, forest and
  // desert scenes. Free mode has its own scene whatever index is chosen.
  Enter(c.freeMode == 1 ? "FreeWorld" : SceneFor(c.level));

  EXPECT_EQ(level.gpc->mId, c.level);
  EXPECT_EQ(level.gpc->LevelNumber, c.level);
  // Looks at the whole mission list, so a second mission left active would fail too. In free mode
  // the chosen index is still stored, but no mission may be active.
  for (int i = 0; i < kLevels; ++i) {
    const bool started = c.freeMode == 0 && i == c.level;
    EXPECT_EQ(level.missions[static_cast<std::size_t>(i)]->activeSelf(), started) << "mission " << i;
  }
  // Free mode counts as not entered with Next even when FromMenu is 0. Both free mode cases store
  // 0 and still expect a running clock, no objective panel and the level selection log line.
  const bool enteredWithNext = c.fromMenu == 0 && c.freeMode == 0;
  EXPECT_EQ(Shown(level.gpc->objectivePanel), enteredWithNext);
  EXPECT_EQ(engine::Time::timeScale(), enteredWithNext ? 0 : 1);
  EXPECT_TRUE(Log::Contains(enteredWithNext ? "Coming From previous level" : "Coming From Level Selection"));
}

// Values follow the field order of ChoiceCase. For example {"next from a replay", 3, 5, 2, 0, 0,
// 0, 3} is replay pointer 3, frontier 5, selection 2, no skip, entered with Next, career mode, and
// expects index 3.
INSTANTIATE_TEST_SUITE_P(Rules, LevelChoiceTest,
                         ::testing::Values(ChoiceCase{"new player", 0, 0, 0, 0, 1, 0, 0},
                                           ChoiceCase{"frontier chosen again", 4, 4, 1, 0, 1, 0, 4},
                                           ChoiceCase{"list picks the larger: selection", 2, 5, 5, 0, 1, 0, 5},
                                           ChoiceCase{"list picks the larger: replay pointer", 3, 5, 2, 0, 1, 0, 3},
                                           ChoiceCase{"next from a replay", 3, 5, 2, 0, 0, 0, 3},
                                           ChoiceCase{"next at the frontier", 7, 7, 2, 0, 0, 0, 7},
                                           ChoiceCase{"skip wins over everything", 2, 6, 1, 1, 1, 0, 6},
                                           ChoiceCase{"skip entered with next", 2, 9, 4, 1, 0, 0, 9},
                                           ChoiceCase{"free mode picks the larger", 2, 5, 4, 0, 0, 1, 4},
                                           ChoiceCase{"free mode at the frontier", 5, 5, 1, 0, 0, 1, 5},
                                           // Keys that break the store's relations still meet the frontier rule first.
                                           ChoiceCase{"replay pointer past the frontier", 6, 4, 2, 0, 1, 0, 4},
                                           ChoiceCase{"selection past the frontier", 4, 4, 5, 0, 1, 0, 4}),
                         [](const ::testing::TestParamInfo<ChoiceCase>& param) {
                           // GoogleTest rejects parameter names with spaces or punctuation, so
                           // "next from a replay" becomes "next_from_a_replay". The cast to
                           // unsigned char is needed because isalnum is undefined for negative
                           // char values.
                           std::string name = param.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// ---------------------------------------------------------------- vehicle, tutorial and placement

TEST_F(GameplayTest, ANewPlayersFirstLevelIsTheTutorial) {
  // Stage 1 with no stored progress leads to level index 0 as the tutorial. Slot 4 is selected on
  // purpose, so that the checks can tell the forced slot 11 from the player's choice.
  PlayerPrefs::SetInt("GameSession", 1);
  PlayerPrefs::SetInt("SelectedCar", 4);
  PlayerPrefs::SetInt("FromMenu", 1);
  Enter("SnowEnvironment");
  GamePlayController& g = *level.gpc;

  EXPECT_EQ(g.mId, 0);
  EXPECT_TRUE(level.cars[11]->activeSelf()) << "a new player always drives slot 11";
  EXPECT_FALSE(level.cars[4]->activeSelf());
  EXPECT_EQ(g.opencar.get(), level.cars[11]);
  // The static hook must point at the vehicle that was really activated, not at the selected one,
  // because other code can reach the player's vehicle through it.
  EXPECT_EQ(PlayerVehicleHooks::instsnce.get(), level.cars[11]->GetComponent<PlayerVehicleHooks>());
  EXPECT_EQ(level.cars[11]->transform().position(), glm::vec3(0))
      << "the tutorial leaves the vehicle where the scene put it";

  EXPECT_TRUE(Shown(g.tutorialTriggers));
  EXPECT_TRUE(g.gasBtn->transform().GetChild(1)->gameObject().activeSelf()) << "hints stay on";
  // The tutorial starts with a reduced set of controls. The same four are expected to be visible
  // once the player is past stage 1.
  for (const auto* hidden : {&g.handbrake, &g.drift, &g.pause, &g.cameraGP}) EXPECT_FALSE(Shown(*hidden));

  // The opening cutscene and the counter own the screen at first, so the driving camera and the
  // main canvas must be off at the same time.
  EXPECT_TRUE(Shown(g.openingcutscene));
  EXPECT_TRUE(Shown(g.counterdown));
  EXPECT_FALSE(Shown(g.MainCamera));
  EXPECT_FALSE(Shown(g.maincanvas));
  EXPECT_FALSE(g.indicatorpane->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(g.indicatorpane->transform().GetChild(3)->gameObject().activeSelf());
  EXPECT_TRUE(g.indicatorpane->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_TRUE(Shown(g.homeFTUE));
  EXPECT_FALSE(Shown(g.homeTop));

  // The default of -1 tells a key that was never written apart from a stored value.
  EXPECT_EQ(PlayerPrefs::GetInt("inGamerating", -1), 1);
  EXPECT_FLOAT_EQ(g.nosFillBar->fillAmount(), 1);
  EXPECT_EQ(g.MissionCoin, 200);
  EXPECT_TRUE(g.stoptime);
  // Compares the complete list, so an extra or repeated event fails as well. Level index 0 is
  // reported as level 1.
  EXPECT_EQ(Events(), (std::vector<std::string>{"user_play_careermode", "user_start_level1"}));
}

// Stage 1 still forces slot 11 over the selected slot 6, but from here on the vehicle is moved to
// the start point of its level. Only the tutorial leaves it where the scene put it.
TEST_F(GameplayTest, ANewPlayerPastTheTutorialStartsAtTheLevelsPointWithoutHints) {
  PlayerPrefs::SetInt("SelectedCar", 6);
  Play(2, 2, /*stage=*/1);
  GamePlayController& g = *level.gpc;

  EXPECT_EQ(g.opencar.get(), level.cars[11]);
  EXPECT_EQ(level.cars[11]->transform().position(), level.starts[2]->transform().position());
  EXPECT_FALSE(Shown(g.tutorialTriggers));
  for (const auto* button : {&g.gasBtn, &g.brakeBtn, &g.leftBtn, &g.rightBtn, &g.nosBtn})
    EXPECT_FALSE((*button)->transform().GetChild(1)->gameObject().activeSelf());
  EXPECT_TRUE(Shown(g.MainCamera));
  EXPECT_TRUE(Shown(g.maincanvas));
  EXPECT_FALSE(Shown(g.openingcutscene));
  EXPECT_TRUE(Shown(g.homeTop));
  EXPECT_FALSE(Shown(g.homeFTUE));
}

TEST_F(GameplayTest, PastTheFirstStageThePlayerDrivesTheSelectedVehicleFromTheStartPointWithAllControls) {
  // Stages 2 and 3 must behave alike. Both drive the selected slot 5 and leave the new player's
  // slot 11 inactive.
  for (int stage : {2, 3}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    PlayerPrefs::SetInt("SelectedCar", 5);
    Play(3, 6, stage);
    GamePlayController& g = *level.gpc;

    EXPECT_TRUE(level.cars[5]->activeSelf());
    EXPECT_FALSE(level.cars[11]->activeSelf());
    EXPECT_EQ(g.opencar.get(), level.cars[5]);
    const auto& start = level.starts[3]->transform();
    EXPECT_EQ(level.cars[5]->transform().position(), start.position());
    // For two unit quaternions a dot product of 1 means the same rotation. The tolerance absorbs
    // float rounding.
    EXPECT_NEAR(glm::dot(level.cars[5]->transform().rotation(), start.rotation()), 1, 1e-5);
    EXPECT_FALSE(Shown(g.tutorialTriggers));
    for (const auto* shown : {&g.handbrake, &g.drift, &g.pause, &g.cameraGP}) EXPECT_TRUE(Shown(*shown));
    EXPECT_FALSE(g.nosBtn->transform().GetChild(1)->gameObject().activeSelf());
    EXPECT_TRUE(Shown(g.controllesbuttons));
    // 0.01 is the free-rolling drag. A vehicle left with braking drag would hardly move once
    // control is given.
    EXPECT_FLOAT_EQ(DragOf(level.cars[5]), 0.01f);
    EXPECT_FALSE(level.cars[5]->GetComponent<platform::VehicleController>()->controlEnabled)
        << "the brake button gives control";
    EXPECT_EQ(g.MissionCoin, 500);
    EXPECT_TRUE(Shown(g.homeTop));
    // Entered from the list, the intro cutscene has the screen until its end hands it back.
    EXPECT_FALSE(Shown(g.MainCamera));
    EXPECT_FALSE(Shown(g.maincanvas));
    // Calls the hand-over directly instead of playing the cutscene to its end.
    g.delayCamera();
    EXPECT_TRUE(Shown(g.MainCamera));
  }
}

// Level index 0 alone does not make a tutorial. Here the selected slot 1 is driven from the
// level's start point, and the opening cutscene and tutorial triggers stay off.
TEST_F(GameplayTest, AnEstablishedPlayersLevelZeroIsNoTutorial) {
  PlayerPrefs::SetInt("SelectedCar", 1);
  Play(0, 4);
  GamePlayController& g = *level.gpc;
  EXPECT_EQ(g.opencar.get(), level.cars[1]);
  EXPECT_EQ(level.cars[1]->transform().position(), level.starts[0]->transform().position());
  EXPECT_FALSE(Shown(g.tutorialTriggers));
  EXPECT_FALSE(Shown(g.openingcutscene));
  EXPECT_TRUE(Shown(g.MainCamera)) << "level 0 shows the driving screen at once";
  EXPECT_TRUE(Shown(g.maincanvas));
  EXPECT_TRUE(Shown(g.homeTop));
}

TEST_F(GameplayTest, TheVehicleIsHeldStillForAQuarterSecondOfRealTimeWhileItIsPlaced) {
  // Entered with Next: the objective panel freezes the scene, the release still comes.
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", 3);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 3);
  Enter("SnowEnvironment");
  // The test has meaning only with the clock stopped. A release timed in scaled seconds would
  // never come at time scale 0, and the body would stay kinematic.
  ASSERT_EQ(engine::Time::timeScale(), 0);
  auto* body = level.gpc->opencar->GetComponent<engine::Rigidbody>();
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(body->interpolation, engine::RigidbodyInterpolation::None);
  // The two waits bracket the quarter second: still held after 0.2 s, released after 0.3 s in
  // total.
  RunFor(0.2);
  EXPECT_TRUE(body->isKinematic());
  RunFor(0.1);
  EXPECT_FALSE(body->isKinematic());
  EXPECT_EQ(body->interpolation, engine::RigidbodyInterpolation::Interpolate);
}

// ---------------------------------------------------------------- mission-specific set-up

TEST_F(GameplayTest, ForestLevelEightSwapsThePlayerIntoSlotThirteen) {
  PlayerPrefs::SetInt("SelectedCar", 2);
  // Index 8 replaces the selected slot 2 by slot 13, and opencar has to follow the swap, or later
  // steps would act on the hidden vehicle.
  Play(8, 8);
  GamePlayController& g = *level.gpc;
  EXPECT_FALSE(level.cars[2]->activeSelf());
  EXPECT_TRUE(level.cars[13]->activeSelf());
  EXPECT_EQ(g.opencar.get(), level.cars[13]);
  // Children 3 and 4 of the mission are told apart by position, so reordering them in the mission
  // object changes what is checked here.
  EXPECT_FALSE(level.missions[8]->transform().GetChild(4)->gameObject().activeSelf());
  EXPECT_TRUE(level.missions[8]->transform().GetChild(3)->gameObject().activeSelf());
  EXPECT_EQ(g.MissionCoin, 700);
}

TEST_F(GameplayTest, MissionSetUpFollowsSceneAndLevel) {
  struct Case {
    int index;
    bool bomb, health, laps, positions;
  };
  // The races run without a countdown.
  tweak = [](Level& l) {
    for (int race : {13, 14})
      l.missions[static_cast<std::size_t>(race)]->GetComponent<MissionOpen>()->isTimeBase = false;
  };
  // Index 4 shows the health bar, 10 arms the bomb, 13 shows positions, and 14 shows both laps and
  // positions. Index 5 has none of these and proves that they are off by default.
  for (const Case& c :
       {Case{4, false, true, false, false}, Case{10, true, false, false, false}, Case{13, false, false, false, true},
        Case{14, false, false, true, true}, Case{5, false, false, false, false}}) {
    SCOPED_TRACE("level index " + std::to_string(c.index));
    Play(c.index, c.index);
    GamePlayController& g = *level.gpc;
    EXPECT_EQ(g.BombActive, c.bomb);
    EXPECT_EQ(g.HealthBar->gameObject()->activeSelf(), c.health);
    EXPECT_EQ(Shown(g.lapHolder), c.laps);
    EXPECT_EQ(Shown(g.positionHolderHolder), c.positions);
    if (c.positions) {
      EXPECT_FALSE(Shown(g.timeHolder)) << "the races show positions instead of a timer";
    }
  }
}

TEST_F(GameplayTest, DesertLevelFifteenHidesThePlayersOwnVehicle) {
  // opencar still refers to the vehicle, but its object is inactive, so code that uses opencar on
  // this level cannot take it to be visible.
  Play(15, 15);
  EXPECT_FALSE(level.gpc->opencar->activeSelf());
  EXPECT_FALSE(Shown(level.gpc->TargetLevelHolder));
  EXPECT_EQ(level.gpc->MissionCoin, 2000);
}

TEST_F(GameplayTest, EnteringWithNextSkipsTheIntroAndClosingTheObjectiveRestartsFromTheList) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", 5);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 3);
  PlayerPrefs::SetInt("CurrentSelectedLevel", 2);
  // With replay pointer 3, frontier 5 and selection 2, entering with Next gives index 3. FromMenu
  // has not been set to 1 yet.
  Enter("SnowEnvironment");
  EXPECT_EQ(level.gpc->mId, 3);
  EXPECT_TRUE(Log::Contains("Mission Objective Gameplay"));
  EXPECT_TRUE(Shown(level.gpc->maincanvas));
  for (const auto& cutscene : level.gpc->cutscens) EXPECT_FALSE(Shown(cutscene));
  const float before = level.gpc->currentTime;
  Frames(30);
  EXPECT_FLOAT_EQ(level.gpc->currentTime, before) << "the countdown waits under the objective panel";
  EXPECT_EQ(level.briefingLabel->text, "Brief 3");

  // Counts loads because the reload opens the same scene again, so the scene name could not show
  // that anything happened.
  const int loads = world.scenesLoaded();
  level.gpc->onclickCloseObjective();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(Shown(level.gpc->objectivePanel));
  // With FromMenu at 1 the reloaded scene follows the list rule and opens without the objective
  // panel. If it stayed 0, closing the panel would bring it straight back.
  EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 1);
  Frames(1);
  EXPECT_EQ(world.scenesLoaded(), loads + 1);
  EXPECT_EQ(level.gpc->mId, 3) << "rule 2: the larger of the selection and the replay pointer";
  EXPECT_FALSE(Shown(level.gpc->objectivePanel));
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(GameplayTest, FreeModeStartsNoMissionUntilOneIsAcceptedOrDeclined) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("SelectedCar", 3);
  Enter("FreeWorld");
  GamePlayController& g = *level.gpc;
  // One event and no level start: free mode must not report a career level, even though an index
  // was already chosen from the keys.
  EXPECT_EQ(Events(), std::vector<std::string>{"user_play_freemode"});
  EXPECT_FALSE(MissionOpen::instance);
  // Despite its name, stoptime is true while a mission is under way. It is false here and turns
  // true after AcceptMission.
  EXPECT_FALSE(g.stoptime);

  // A picked mission hid the vehicle's first child and the controls; declining gives them back.
  g.opencar->transform().GetChild(0)->gameObject().SetActive(false);
  g.controllesbuttons->SetActive(false);
  level.cars[3]->GetComponent<platform::VehicleController>()->controlEnabled = false;
  // Writing mId directly stands for picking a mission in the world. Declining must clear it to 0
  // again.
  g.mId = 6;
  g.DeclineMission();
  EXPECT_EQ(g.mId, 0);
  EXPECT_TRUE(g.opencar->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_TRUE(Shown(g.controllesbuttons));
  EXPECT_FLOAT_EQ(DragOf(level.cars[3]), 0.01f);
  EXPECT_TRUE(level.cars[3]->GetComponent<platform::VehicleController>()->controlEnabled);

  // Accepting a picked mission starts it like a career level.
  g.mId = 6;
  g.AcceptMission();
  // Gives the newly activated mission a frame to run before its static instance is checked.
  Frames(1);
  EXPECT_TRUE(level.missions[6]->activeSelf());
  EXPECT_EQ(MissionOpen::instance.get(), level.missions[6]->GetComponent<MissionOpen>());
  EXPECT_TRUE(g.stoptime);
}

TEST_F(GameplayTest, ThePoliceCarAppearsOnlyForLevelNumberFive) {
  // Index 3 is level number 4, and index 4 is number 5. The car is switched off by hand before
  // each call, so the result comes from delayPolicecar and not from the scene's set-up.
  Play(3, 5);
  level.police->SetActive(false);
  level.gpc->delayPolicecar();
  EXPECT_FALSE(level.police->activeSelf());
  Play(4, 5);
  level.police->SetActive(false);
  level.gpc->delayPolicecar();
  EXPECT_TRUE(level.police->activeSelf());
}

// ---------------------------------------------------------------- mission start and briefing

TEST_F(GameplayTest, ATimedMissionSetsTheCountdownAndATargetMissionItsCount) {
  // The time and the tweak must be set before Play, since the mission reads them when it starts.
  // Setting them afterwards would leave the countdown as it was.
  missionTimes[3] = 90;
  tweak = [](Level& l) {
    auto* open = l.missions[3]->GetComponent<MissionOpen>();
    open->isTargetBase = true;
    open->totalTarget = 4;
  };
  Play(3, 3);
  EXPECT_TRUE(Shown(level.gpc->timeHolder));
  EXPECT_TRUE(Shown(level.gpc->TargetLevelHolder));
  EXPECT_EQ(level.gpc->TotalTarget->text, "4");
  EXPECT_TRUE(level.gpc->stoptime);
  // The tolerance allows for the short time the countdown may already have run.
  EXPECT_NEAR(level.gpc->currentTime, 90, 0.1);
  EXPECT_EQ(MissionOpen::instance->levelNumber, 4);
}

TEST_F(GameplayTest, AnUntimedMissionLeavesTheTimerHidden) {
  tweak = [](Level& l) { l.missions[1]->GetComponent<MissionOpen>()->isTimeBase = false; };
  Play(1, 1);
  EXPECT_FALSE(Shown(level.gpc->timeHolder));
  EXPECT_FALSE(Shown(level.gpc->TargetLevelHolder));
  // Without a time base nothing may be loaded into the countdown, even though the mission itself
  // has started.
  EXPECT_EQ(level.gpc->currentTime, 0);
}

TEST_F(GameplayTest, TheMissionPicksItsMusicByLevelNumberAndRestartsTheSource) {
  struct Case {
    int levelNumber;
    const char* clip;
  };
  // Numbers 0 and 17 lie outside the levels and keep the clip that the scene came with. The others
  // cover the police, parking, race and cruising groups.
  for (const Case& c : {Case{5, "police"}, Case{16, "police"}, Case{2, "parking"}, Case{14, "race"}, Case{8, "race"},
                        Case{1, "crusing"}, Case{13, "crusing"}, Case{0, "scene-music"}, Case{17, "scene-music"}}) {
    SCOPED_TRACE("level number " + std::to_string(c.levelNumber));
    // The level index stays 3 throughout while the mission's own number changes, which shows that
    // the music and the start event follow levelNumber and not mId.
    tweak = [&](Level& l) { l.missions[3]->GetComponent<MissionOpen>()->levelNumber = c.levelNumber; };
    Play(3, 3);
    engine::AudioSource* music = level.gpc->musicAd.get();
    EXPECT_EQ(music->clip, c.clip);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(Sent("user_start_level" + std::to_string(c.levelNumber)));
  }
}

TEST_F(GameplayTest, TheLevelStartEventCarriesTheNumberWithoutASeparator) {
  // Index 11 gives number 12, a two-digit case, so the digits must follow the word directly.
  Play(11, 11);
  EXPECT_TRUE(Sent("user_start_level12"));
}

TEST_F(GameplayTest, TheBriefingFollowsTheReplayPointerUnlessTheLevelWasSkippedTo) {
  struct Case {
    int ppl, lc, sk;
    const char* text;
  };
  // Replay pointer 2 with frontier 6 shows brief 2, but the same keys with SkipLevel set show
  // brief 6, matching the level that starts. In the third case both keys are 6.
  for (const Case& c : {Case{2, 6, 0, "Brief 2"}, Case{2, 6, 1, "Brief 6"}, Case{6, 6, 0, "Brief 6"}}) {
    SCOPED_TRACE(c.text);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("PlayingPlayedLevel", c.ppl);
    PlayerPrefs::SetInt("LevelCount", c.lc);
    PlayerPrefs::SetInt("SkipLevel", c.sk);
    PlayerPrefs::SetInt("FromMenu", 0);
    Enter("SnowEnvironment");
    EXPECT_EQ(level.briefingLabel->text, c.text);
  }
}

TEST_F(GameplayTest, TheBriefingPanelHidesTheSelectedVehicleAndThePoliceCarOfLevelsFourAndFifteen) {
  PlayerPrefs::SetInt("SelectedCar", 2);
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", 4);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 4);
  // Index 4 has the police car in its mission, yet under the briefing both it and the selected
  // vehicle must be hidden.
  Enter("SnowEnvironment");
  EXPECT_FALSE(level.cars[2]->activeSelf());
  EXPECT_FALSE(level.police->activeSelf());
  EXPECT_FALSE(level.gpc->indicatorpane->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(level.gpc->indicatorpane->transform().GetChild(3)->gameObject().activeSelf());

  // Index 5 is the counter-case: the police car stays visible, so hiding it depends on the level
  // and not on the briefing panel.
  PlayerPrefs::SetInt("LevelCount", 5);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 5);
  Enter("SnowEnvironment");
  EXPECT_TRUE(level.police->activeSelf());
}

}  // namespace
}  // namespace torvane::game::gameplay_test
