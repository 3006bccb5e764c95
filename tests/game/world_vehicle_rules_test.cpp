/*
 * Plays missions through the shared world fixture and checks how the rules on a vehicle's hooks
 * change the mission, the stored preferences and the on-screen controls. Calling TriggerRules,
 * ContactRules, FrameRules or NitrousReadout directly makes one call stand for one event, without
 * any physics; the tests that use ContactDispatch also cover the way from two colliders to those
 * rules. A test that needs extra objects sets tweak before Play, which runs it while the level is
 * set up, and reads the captured pointers only afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/foundation/tags.h"
#include "engine/physics/contact_dispatch.h"
#include "game/foundation/prefs_keys.h"
#include "game/world/destrucable.h"
#include "game/world/missio_picker_data.h"
#include "tests/game/world_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;
using engine::Tag;

class VehicleRulesTest : public WorldTest {};

// ------------------------------------------------------------------ the finish line

struct FinishCase {
  const char* name;
  int level;
  Tag vehicleTag;
  // Handed to Racer; a vehicle that the player drives may have no AI driver component.
  bool playerDriven;
  // The victory panel is shown before the vehicle crosses the line.
  bool wonBefore;
  int aiLaps;  // laps of AIcar1M2D
  // Nothing means that the crossing changes neither result, so a mission already won stays won.
  enum Outcome { Win, Loss, Nothing } outcome;
};

TEST_F(VehicleRulesTest, TheFinishLineDecidesByTheTagOfTheVehicleThatCrossesIt) {
  // The desert rows start from the case that loses, level 14 with two laps done, and change one
  // thing each: one lap, level 13, or an earlier win. Each change turns the loss into nothing.
  const FinishCase cases[] = {
      {"player root", 5, game::tags::PlayerParent, true, false, 0, FinishCase::Win},
      {"player shell", 5, game::tags::Player, true, false, 0, FinishCase::Win},
      {"snow racer first", 5, game::tags::RaceCar, false, false, 0, FinishCase::Loss},
      {"snow racer after the player won", 5, game::tags::RaceCar, false, true, 0, FinishCase::Nothing},
      {"desert racer on its second lap", 14, game::tags::RaceCarDesert, false, false, 2, FinishCase::Loss},
      {"desert racer on its first lap", 14, game::tags::RaceCarDesert, false, false, 1, FinishCase::Nothing},
      {"desert racer in the one-lap race", 13, game::tags::RaceCarDesert, false, false, 2, FinishCase::Nothing},
      {"desert racer after the player won", 14, game::tags::RaceCarDesert, false, true, 2, FinishCase::Nothing},
      {"untagged vehicle", 5, Tag::Untagged, false, false, 2, FinishCase::Nothing},
  };
  for (const FinishCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Wins and losses stay with the level, so each row starts from a fresh launch.
    Relaunch();
    GameObject* racer = nullptr;
    tweak = [&](Level& l) {
      racer = Racer(c.vehicleTag, "Racer", c.playerDriven);
      // Only an AI driver counts laps, so the row's lap count is dropped for a vehicle without
      // one.
      if (auto* ai = racer->GetComponent<platform::VehicleAiDriver>()) ai->lapsCompleted = c.aiLaps;
      // The controller must know this racer as AIcar1M2D, because the desert rule goes by that
      // car's laps.
      l.gpc->AIcar1M2D = racer;
    };
    Play(c.level, c.level);
    if (c.wonBefore) level.gpc->ShowVictoryPanel();
    // Taken before the crossing, so the check below can expect an earlier win to survive. In the
    // last desert row this is true and the outcome is Nothing: still won, not lost.
    const bool complete = Won();
    // The rules run on the racer's own hooks, not on the player's, since the tag of the crossing
    // vehicle decides.
    racer->GetComponent<PlayerVehicleHooks>()->TriggerRules(*Tagged(game::tags::Finish));
    EXPECT_EQ(Won(), c.outcome == FinishCase::Win || complete);
    EXPECT_EQ(Lost(), c.outcome == FinishCase::Loss);
  }
  // The lambda refers to the loop's current case, so it must not outlive the loop.
  tweak = nullptr;
}

// ------------------------------------------------------------------ the other triggers

struct TriggerCase {
  const char* name;
  int level;
  Tag tag;
  // Runs straight after the trigger with no frame in between, so it sees immediate effects only.
  std::function<void(GamePlayController&, GameObject& trigger)> check;
};

TEST_F(VehicleRulesTest, EachTaggedTriggerHasItsOwnEffect) {
  // Filled by tweak for each row. The checks capture it by reference and therefore see the
  // sequence of the level being played, not that of an earlier row.
  CheckpointHandler* sequence = nullptr;
  const TriggerCase cases[] = {
      {"coin finish wins and is taken away", 3, game::tags::CoinFinish,
       [](GamePlayController& g, GameObject& trigger) {
         EXPECT_TRUE(g.missionComplete);
         EXPECT_FALSE(trigger.activeSelf());
       }},
      {"checkpoint finish defuses the bomb and wins", 10, game::tags::CheckpointFinish,
       [](GamePlayController& g, GameObject& trigger) {
         EXPECT_FALSE(g.BombActive);
         EXPECT_FALSE(g.BombBlast);
         EXPECT_TRUE(g.missionComplete);
         EXPECT_FALSE(trigger.activeSelf());
       }},
      {"booster", 3, game::tags::booster,
       [](GamePlayController&, GameObject&) {
         // Read before another frame can change the speed.
         EXPECT_NEAR(PlayerVehicleHooks::instsnce->Vehicle()->speedKmh(), 120, 0.01);
         EXPECT_TRUE(Log::Contains("booster"));
       }},
      {"nitrous lesson", 0, game::tags::Nos, [](GamePlayController&, GameObject&) { EXPECT_EQ(PlayerPrefs::GetInt("TT"), 1); }},
      {"coin pays and takes the sequence on", 11, game::tags::Coin,
       [&](GamePlayController& g, GameObject&) {
         // The sequence starts at element 0, so one coin moves it to 1. The balance set below is
         // 500 and a coin pays 20, which gives 520.
         EXPECT_EQ(sequence->currentCheckpointIndex, 1);
         EXPECT_EQ(TextOf(g.RemaingTarget), "1");
         EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 520);
       }},
      {"checkpoint takes the sequence on", 2, game::tags::Checkpoint,
       [&](GamePlayController&, GameObject&) {
         EXPECT_EQ(sequence->currentCheckpointIndex, 1);
         // Taking an element hides it and shows the next one.
         EXPECT_FALSE(sequence->AllcheckPoints[0]->activeSelf());
         EXPECT_TRUE(sequence->AllcheckPoints[1]->activeSelf());
       }},
      {"player lap", 14, game::tags::LapChecker,
       [](GamePlayController& g, GameObject&) {
         EXPECT_EQ(g.lapcount, 1);
         EXPECT_EQ(TextOf(g.lapText), "1");
         // One lap is not enough to open the gate; the test after this one covers the second.
         EXPECT_FALSE(Shown(g.CheckpointM2Desert));
       }},
      {"breakable box", 9, game::tags::BreakableBox,
       [](GamePlayController& g, GameObject& trigger) {
         // The instance is the component that tweak puts on the Boxes object, so the counter
         // starts fresh in each row.
         EXPECT_EQ(Destrucable::instance->counter, 1);
         EXPECT_EQ(TextOf(g.RemaingTarget), "1");
         EXPECT_FALSE(trigger.activeSelf());
       }},
      {"untagged volume", 3, Tag::Untagged,
       [](GamePlayController& g, GameObject& trigger) {
         // The control row: without a known tag the trigger neither wins nor disappears.
         EXPECT_FALSE(g.missionComplete);
         EXPECT_TRUE(trigger.activeSelf());
       }},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Relaunch();
    // A known balance lets the coin row check an exact sum.
    PlayerPrefs::SetInt("CoinBalance", 500);
    tweak = [&](Level&) {
      sequence = Sequence(3);
      GameObject* boxes = GameObject::Create("Boxes");
      boxes->AddComponent<Destrucable>();
    };
    Play(c.level, c.level);
    RunFor(0.3);  // placed and released
    GameObject* trigger = Tagged(c.tag);
    Player().TriggerRules(*trigger);
    c.check(*level.gpc, *trigger);
  }
  tweak = nullptr;
}

TEST_F(VehicleRulesTest, TheSecondLapOfThePlayerOpensTheLastLapGateAndAnAiLapCountsNothing) {
  GameObject* racer = nullptr;
  tweak = [&](Level&) { racer = Racer(game::tags::RaceCarDesert); };
  Play(14, 14);
  // The AI racer crosses first, so a lap wrongly credited to the player would show as 1 before the
  // player has moved.
  racer->GetComponent<PlayerVehicleHooks>()->TriggerRules(*Tagged(game::tags::LapChecker));
  EXPECT_EQ(level.gpc->lapcount, 0);
  Player().TriggerRules(*Tagged(game::tags::LapChecker));
  Player().TriggerRules(*Tagged(game::tags::LapChecker));
  EXPECT_EQ(TextOf(level.gpc->lapText), "2");
  EXPECT_TRUE(Shown(level.gpc->CheckpointM2Desert));
}

TEST_F(VehicleRulesTest, TakingTheLastCoinLeavesNothingVisibleAndAFurtherCoinChangesNothing) {
  CheckpointHandler* sequence = nullptr;
  tweak = [&](Level&) { sequence = Sequence(3); };
  PlayerPrefs::SetInt("CoinBalance", 0);
  Play(11, 11);
  // Three coins at 20 each take the balance from 0 to 60 and use up the three elements.
  for (int i = 0; i < 3; ++i) Player().TriggerRules(*Tagged(game::tags::Coin));
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 60);
  EXPECT_EQ(TextOf(level.gpc->RemaingTarget), "3");
  // After the last coin there is no next element to show, so all of them stay hidden.
  for (const auto& e : sequence->AllcheckPoints) EXPECT_FALSE(e->activeSelf());
  // Index 3 is one past the last of three elements. The fourth coin finds nothing there, so index
  // and text stay at 3 and only a log line is added.
  Player().TriggerRules(*Tagged(game::tags::Coin));
  EXPECT_EQ(sequence->currentCheckpointIndex, 3);
  EXPECT_EQ(TextOf(level.gpc->RemaingTarget), "3");
  EXPECT_TRUE(Log::Contains("no element 3 to take"));
}

TEST_F(VehicleRulesTest, AFastCheckpointInLevelThreeWidensTheCameraForThreeSeconds) {
  tweak = [&](Level&) { Sequence(3); };
  Play(3, 3);
  RunFor(0.3);
  platform::ChaseCamera& camera = *level.gpc->MainCamera->GetComponent<platform::ChaseCamera>();
  // The speed has to be set before the trigger, which reads it at the moment of the pass.
  Player().Vehicle()->SetSpeedKmh(80);
  Player().TriggerRules(*Tagged(game::tags::Checkpoint));
  EXPECT_FLOAT_EQ(camera.minFieldOfView, 90);
  EXPECT_TRUE(Log::Contains("Active Cutscene"));
  // Slightly more than three seconds, so the timer has run out and the view is back at 55.
  RunFor(3.1);
  EXPECT_FLOAT_EQ(camera.minFieldOfView, 55);
}

TEST_F(VehicleRulesTest, AGarageIsEnteredOnceAndGoneAMomentLater) {
  Play(3, 3);
  GameObject* garage = Tagged(game::tags::Garage);  // no sound of its own: nothing plays, nothing fails
  // This reference turns false once the object is destroyed, which the raw pointer cannot show.
  // After the wait below, garage must not be used.
  const engine::Ref<GameObject> held(garage);
  DragOf(Player().gameObject());
  Player().TriggerRules(*garage);
  // The removal is delayed: the object still exists when the rule returns and is gone 0.3 s later.
  EXPECT_TRUE(held);
  RunFor(0.3);
  EXPECT_FALSE(held);
}

TEST_F(VehicleRulesTest, AMissionPickerHandsItsMissionToTheController) {
  // Set before entering the scene, so the level starts in free mode.
  PlayerPrefs::SetInt("FreeMode", 1);
  Enter("FreeWorld");
  GameObject* picker = Tagged(game::tags::ChallengePicker);
  auto* data = picker->AddComponent<MissioPickerData>();
  data->missionID = 7;
  data->missionInfo = "Reach the lighthouse";
  data->totalTarget = 3;
  data->CoinMissionCompleted = 450;
  data->timerformisson = 75;
  // The picker's values must be filled in by now, since the rule passes them to the controller
  // during this call: missionID becomes mId, timerformisson becomes currentTime, and so on.
  Player().TriggerRules(*picker);
  EXPECT_EQ(level.gpc->mId, 7);
  EXPECT_EQ(level.gpc->mInfo, "Reach the lighthouse");
  EXPECT_EQ(level.gpc->MissionCoin, 450);
  EXPECT_FLOAT_EQ(level.gpc->currentTime, 75);
  EXPECT_EQ(TextOf(level.gpc->TotalTarget), "3");
  EXPECT_FALSE(picker->activeSelf());
  // Picking a mission also takes the controls away, both the buttons on screen and the vehicle's
  // own control flag.
  EXPECT_FALSE(Shown(level.gpc->controllesbuttons));
  EXPECT_FALSE(Shown(level.gpc->indicatorpane));
  EXPECT_FALSE(Player().Vehicle()->controlEnabled);
}

TEST_F(VehicleRulesTest, TriggersReachTheRulesThroughTheVehicle) {
  Play(3, 3);
  // Dispatch works on pairs of colliders, so the vehicle gets one here.
  auto* box = Player().gameObject()->AddComponent<engine::BoxCollider>();
  GameObject* finish = Tagged(game::tags::CoinFinish);
  // A true result is required first; otherwise a missing win could mean either that nothing was
  // delivered or that the rule failed.
  ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*box, *finish->GetComponent<engine::BoxCollider>()));
  EXPECT_TRUE(Won());
}

// ------------------------------------------------------------------ contacts

TEST_F(VehicleRulesTest, TheTenthPoliceContactFromAFullBarFailsTheChase) {
  Play(4, 4);
  GameObject* police = Tagged(game::tags::PoliceCar, true);
  // Nine contacts leave 0.19 of a full bar, which is 0.09 per contact: 1 - 9 * 0.09 = 0.19. The
  // tenth would leave 0.10, and the chase is lost.
  for (int i = 1; i <= 9; ++i) Player().ContactRules(*police);
  EXPECT_FALSE(Lost());
  EXPECT_NEAR(level.gpc->HealthBar->fillAmount(), 0.19, 1e-4);
  Player().ContactRules(*police);
  EXPECT_TRUE(Lost());
  EXPECT_TRUE(Log::Contains("hahahah"));
}

TEST_F(VehicleRulesTest, TheTwentyFifthObstacleContactFailsTheCourse) {
  Play(6, 6);
  GameObject* obstacle = Tagged(game::tags::Obstacles, true);
  for (int i = 1; i <= 24; ++i) Player().ContactRules(*obstacle);
  EXPECT_FALSE(Lost());
  // Each contact counts two, so 24 contacts make 48.
  EXPECT_EQ(level.gpc->counterhit, 48);
  // The 24th contact takes the count from 46 to 48, and the log holds the value between the two
  // increments.
  EXPECT_TRUE(Log::Contains("OBSTACLE HIT47"));
  Player().ContactRules(*obstacle);
  EXPECT_TRUE(Lost());
  EXPECT_EQ(level.gpc->counterhit, 0) << "the loss resets the count";
}

TEST_F(VehicleRulesTest, AWonMissionIsNotLostToTheObstaclesOrThePolice) {
  Play(6, 6);
  level.gpc->ShowVictoryPanel();
  GameObject* obstacle = Tagged(game::tags::Obstacles, true);
  GameObject* police = Tagged(game::tags::PoliceCar, true);
  // As many contacts as it takes to lose on obstacles, followed by more than the ten that lose to
  // the police, so only the earlier win can prevent the loss.
  for (int i = 0; i < 25; ++i) Player().ContactRules(*obstacle);
  for (int i = 0; i < 12; ++i) Player().ContactRules(*police);
  EXPECT_FALSE(Lost());
}

TEST_F(VehicleRulesTest, TouchingTheParkingSpotWins) {
  Play(1, 1);
  GameObject* spot = Tagged(game::tags::Park, true);
  // Parking is reported as a contact, not as a trigger like the other ways to win.
  Player().ContactRules(*spot);
  EXPECT_TRUE(Won());
  EXPECT_FALSE(spot->activeSelf());
}

// ------------------------------------------------------------------ per frame

TEST_F(VehicleRulesTest, TheSpeedBombIsOffThenActiveThenArmedAndFailsAtSeventy) {
  // The bomb goes through two states. While active it ignores low speeds, so 50 km/h does nothing;
  // 90 km/h arms it; once armed, 70.5 km/h still passes and exactly 70 loses, so the limit itself
  // belongs to the losing side.
  Play(10, 10);
  RunFor(0.3);
  platform::VehicleController& car = *Player().Vehicle();
  ASSERT_TRUE(level.gpc->BombActive) << "active from the mission's set-up";
  car.SetSpeedKmh(50);
  // Called by hand right after the speed is set, so no frame can change the speed before the rule
  // reads it.
  Player().FrameRules();
  EXPECT_FALSE(level.gpc->BombBlast) << "active, waiting for 70 km/h";
  EXPECT_FALSE(Lost());
  car.SetSpeedKmh(90);
  Player().FrameRules();
  EXPECT_TRUE(level.gpc->BombBlast) << "armed";
  car.SetSpeedKmh(70.5f);
  Player().FrameRules();
  EXPECT_FALSE(Lost());
  car.SetSpeedKmh(70);
  Player().FrameRules();
  EXPECT_TRUE(Lost());
}

TEST_F(VehicleRulesTest, TheBombIsDefusedAtTheFinishAndAParkedVehicleDoesNotSetItOff) {
  GameObject* parked = nullptr;
  tweak = [&](Level&) { parked = Racer(game::tags::PoliceCar, "ParkedPolice"); };
  Play(10, 10);
  RunFor(0.3);
  // Arms the bomb; below the arming speed, a slow vehicle would prove nothing.
  Player().Vehicle()->SetSpeedKmh(90);
  Player().FrameRules();
  ASSERT_TRUE(level.gpc->BombBlast);
  // With the bomb armed, frames now run while the second vehicle is switched off, so its speed
  // must not reach the bomb rule.
  parked->SetActive(false);
  RunFor(0.2);
  EXPECT_FALSE(Lost()) << "an inactive vehicle runs no rules";
  Player().TriggerRules(*Tagged(game::tags::CheckpointFinish));
  EXPECT_TRUE(Won());
  // At 10 km/h an armed bomb would lose the mission; after the checkpoint finish it no longer
  // does.
  Player().Vehicle()->SetSpeedKmh(10);
  Player().FrameRules();
  EXPECT_FALSE(Lost());
}

TEST_F(VehicleRulesTest, ReversingHidesTheNitrousButtonOfTheWheelSchemeAndForwardShowsIt) {
  // Both preferences are stored before Play, so the level starts with the wheel scheme chosen.
  PlayerPrefs::SetInt("TT", 1);
  PlayerPrefs::SetInt("Controls", 1);
  Play(3, 3);
  RunFor(0.3);
  platform::VehicleController& car = *Player().Vehicle();
  // Negative is reverse, positive is forward. Button and nitrous flag change together in both
  // directions.
  car.SetGearDirection(-1);
  Player().FrameRules();
  EXPECT_FALSE(Shown(level.gpc->Nos));
  EXPECT_FALSE(car.nitrousEnabled);
  car.SetGearDirection(1);
  Player().FrameRules();
  EXPECT_TRUE(Shown(level.gpc->Nos));
  EXPECT_TRUE(car.nitrousEnabled);

  PlayerPrefs::SetInt("Controls", 2);  // touch buttons: the nitrous button is left alone
  // The gear is still forward, which would show the button under the wheel scheme. Hiding it by
  // hand first makes any change by the rule visible.
  level.gpc->Nos->SetActive(false);
  Player().FrameRules();
  EXPECT_FALSE(Shown(level.gpc->Nos));
}

TEST_F(VehicleRulesTest, TheNitrousReadOutShowsTheReserveOnThePlayersVehicleOnly) {
  GameObject* racer = nullptr;
  tweak = [&](Level&) { racer = Racer(game::tags::RaceCar); };
  Play(3, 3);
  platform::VehicleController& car = *Player().Vehicle();
  // A full reserve is 100, so 40 fills both bars to 0.4.
  car.SetNitrousReserve(40);
  // The argument switches the air flow effect: true shows it here, and false hides it further
  // down.
  Player().NitrousReadout(true);
  EXPECT_FLOAT_EQ(level.gpc->nosFillBar->fillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(level.gpc->nosFillBarSteering->fillAmount(), 0.4f);
  EXPECT_TRUE(Shown(level.gpc->airFlow));
  EXPECT_TRUE(Log::Contains("NOS Fill Bar0.4"));
  EXPECT_TRUE(Log::Contains("NOS40"));
  car.SetNitrousReserve(55);
  Player().NitrousReadout(false);
  EXPECT_FLOAT_EQ(level.gpc->nosFillBar->fillAmount(), 0.55f);
  EXPECT_FALSE(Shown(level.gpc->airFlow));

  // A reserve of 10 would set the bar to 0.1 if the racer could write to it. The bar keeps the
  // player's 0.55, and the effect stays hidden although true is passed.
  racer->GetComponent<platform::VehicleController>()->SetNitrousReserve(10);
  racer->GetComponent<PlayerVehicleHooks>()->NitrousReadout(true);
  EXPECT_FLOAT_EQ(level.gpc->nosFillBar->fillAmount(), 0.55f) << "an AI racer shows nothing";
  EXPECT_FALSE(Shown(level.gpc->airFlow));
}

TEST_F(VehicleRulesTest, AnAiRacerCreatedAfterThePlayersVehicleDoesNotTakeItsPlace) {
  Play(5, 5);
  PlayerVehicleHooks* player = PlayerVehicleHooks::instsnce.get();
  // Created without the player flag, so the shared instance must keep pointing at the first
  // vehicle.
  GameObject* racer = Racer(game::tags::RaceCar);
  EXPECT_EQ(PlayerVehicleHooks::instsnce.get(), player);
  // A vehicle that the player drives does take over, so the driver decides and not the order of
  // creation.
  GameObject* driven = Racer(game::tags::PlayerParent, "PoliceForThePlayer", true);
  EXPECT_EQ(PlayerVehicleHooks::instsnce->gameObject(), driven);
  (void)racer;
}

}  // namespace
}  // namespace torvane::game::gameplay_test

namespace torvane::game::gameplay_test {
namespace {

// The vehicle's body collider and its "Player" shell both report a gate or an obstacle in the
// same physics step: the rules count each once.
TEST_F(VehicleRulesTest, BothCollidersOfTheVehicleCountAsOnePassAndOneHit) {
  Play(14, 14);
  GameObject* car = Player().gameObject();
  auto* body = car->AddComponent<engine::BoxCollider>();
  GameObject* shell = GameObject::Create("Hitbox");
  shell->SetTag(game::tags::Player);
  // The shell becomes a child of the car with a collider and tag of its own, so one pass can be
  // reported by two colliders.
  shell->transform().SetParent(&car->transform());
  auto* shellBox = shell->AddComponent<engine::BoxCollider>();
  GameObject* lap = Tagged(game::tags::LapChecker);
  auto* lapBox = lap->GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*body, *lapBox));
  // No frame runs between the two reports, so they belong to the same step and the lap counts
  // once.
  ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*shellBox, *lapBox));
  EXPECT_EQ(level.gpc->lapcount, 1);
  // One frame ends that step; without it the next report would be taken for the same pass.
  Frames(1);
  ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*shellBox, *lapBox));
  EXPECT_EQ(level.gpc->lapcount, 2) << "a later pass counts again";

  GameObject* rock = Tagged(game::tags::Obstacles, true);
  auto* rockBox = rock->GetComponent<engine::BoxCollider>();
  ASSERT_TRUE(engine::ContactDispatch::ContactEnter(*body, *rockBox, {0, 0, 1}, {0, 0, -1}));
  ASSERT_TRUE(engine::ContactDispatch::ContactEnter(*shellBox, *rockBox, {0, 0, 1}, {0, 0, -1}));
  // A single hit adds two to the counter, so 2 means one hit; counting both colliders would give
  // 4.
  EXPECT_EQ(level.gpc->counterhit, 2);
}

}  // namespace
}  // namespace torvane::game::gameplay_test
