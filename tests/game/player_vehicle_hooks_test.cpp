/*
 * Drives a chosen car in a played level and checks what its hooks component does to the body's
 * drag, the chase camera and the vehicle controller. Each test starts with Drive, which stores the
 * slot, plays the level and hands back the component held in the static instsnce. The tests then
 * call operations on it directly, through the type registry or as a routine, and read the result
 * from the car or the log. Because instsnce follows the latest activation, an operation called on
 * another car's hooks can still act on the player's car.
 */
#include <gtest/gtest.h>

#include "game/foundation/run_wide.h"
#include "engine/registry/type_info.h"
#include "engine/scene/routine.h"
#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;

class PlayerVehicleHooksTest : public GameplayTest {
 protected:
  /// An established player's level 3 in slot `slot`, released after placement.
  PlayerVehicleHooks& Drive(int slot) {
    // The slot is stored before the level is played, so it decides which car is driven: Drive(6)
    // ends with the hooks on cars[6].
    PlayerPrefs::SetInt("SelectedCar", slot);
    Play(3, 3);
    RunFor(0.3);
    return *PlayerVehicleHooks::instsnce;
  }
  platform::ChaseCamera& Chase() { return *level.gpc->MainCamera->GetComponent<platform::ChaseCamera>(); }
};

TEST_F(PlayerVehicleHooksTest, TheVehicleActivatedLastIsThePlayersVehicle) {
  PlayerVehicleHooks& hooks = Drive(6);
  EXPECT_EQ(hooks.gameObject(), level.cars[6]);
  level.cars[9]->SetActive(true);
  EXPECT_EQ(PlayerVehicleHooks::instsnce->gameObject(), level.cars[9]);
}

TEST_F(PlayerVehicleHooksTest, ABrakingStepMovesTheDragTowardItsTargetAndCopiesItToTheMenusSlot) {
  PlayerVehicleHooks& hooks = Drive(2);
  // Slot 7 differs from the driven slot 2, so the direct change and the copied one can be told
  // apart.
  RunWide::currentCarIndex = 7;
  hooks.tarDrag = 20;
  hooks.dragIncreaseSpeed = 12;  // 12 × 1/60 s: a fifth of the way
  level.cars[2]->GetComponent<engine::Rigidbody>()->drag = 10;
  // Zeroed so that the 4 mode switches counted below come from this single step.
  Chase().modeSwitchCount = 0;
  hooks.IncreaseDragStep();
  // The gap to the target is 20 - 10 = 10 and a fifth of it is 2, so the drag goes from 10 to 12.
  EXPECT_NEAR(DragOf(level.cars[2]), 12, 1e-4);
  EXPECT_NEAR(DragOf(level.cars[7]), 12, 1e-4);
  EXPECT_EQ(Chase().modeSwitchCount, 4);
  EXPECT_EQ(Chase().mode, platform::ChaseCamera::Mode::Orbit);

  hooks.dragIncreaseSpeed = 1000;  // a rate beyond one step lands on the target, not past it
  hooks.IncreaseDragStep();
  EXPECT_FLOAT_EQ(DragOf(level.cars[2]), 20);

  RunWide::currentCarIndex = 40;
  hooks.IncreaseDragStep();
  EXPECT_TRUE(Log::Contains("AllCars has no vehicle for slot 40"));
}

TEST_F(PlayerVehicleHooksTest, TheGradualDragRaiseRunsFrameByFrameUpToItsCeiling) {
  PlayerVehicleHooks& hooks = Drive(2);
  hooks.maxDragnew = 3;
  hooks.increseratio = 6;
  auto* body = level.cars[2]->GetComponent<engine::Rigidbody>();
  body->drag = 0.01f;
  // The operation is found by name, and its first step has already run when the call returns,
  // before another frame.
  engine::TypeOf<PlayerVehicleHooks>()->FindOp("IncreaseDrag")->call(hooks, engine::Value());
  EXPECT_TRUE(Log::Contains("Cond 0.01<3"));
  EXPECT_NEAR(body->drag, 0.11, 1e-4) << "the first step runs at once";
  // A step adds 6 × 1/60 = 0.1, so about 30 steps lead from 0.01 to 3: 0.25 s is too short and
  // 0.75 s is enough. The last step may end slightly above 3.
  RunFor(0.25);
  EXPECT_LT(body->drag, 3);
  RunFor(0.5);
  const float reached = body->drag;
  EXPECT_GE(reached, 3);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(body->drag, reached) << "the routine has ended";
}

TEST_F(PlayerVehicleHooksTest, TheBrakeOperationsSetTheirDrags) {
  PlayerVehicleHooks& hooks = Drive(2);
  auto* body = level.cars[2]->GetComponent<engine::Rigidbody>();
  hooks.AddingBrake(1);
  EXPECT_FLOAT_EQ(body->drag, 1);
  hooks.AddingBrake(7);
  EXPECT_FLOAT_EQ(body->drag, 1) << "other values change nothing";
  hooks.AddingBrake(0);
  EXPECT_FLOAT_EQ(body->drag, 0.01f);
  body->drag = 30;
  hooks.DeceareDrag();
  EXPECT_FLOAT_EQ(body->drag, 0.01f);
}

TEST_F(PlayerVehicleHooksTest, TheDashboardBrakeButtonGivesControlBackOnPress) {
  Drive(2);
  auto* vehicle = level.cars[2]->GetComponent<platform::VehicleController>();
  // Control has to be off at this point, or the last check would pass without the press doing
  // anything.
  ASSERT_FALSE(vehicle->controlEnabled);
  // The button may be bound to any vehicle's hooks: it acts on the player's vehicle.
  PlayerVehicleHooks& other = *level.cars[0]->GetComponent<PlayerVehicleHooks>();
  ASSERT_NE(PlayerVehicleHooks::instsnce.get(), &other);
  other.OnBreakUp();
  EXPECT_FLOAT_EQ(DragOf(level.cars[2]), 1);
  other.OnBreakDown();
  EXPECT_FLOAT_EQ(DragOf(level.cars[2]), 0.01f);
  EXPECT_TRUE(vehicle->controlEnabled);
}

TEST_F(PlayerVehicleHooksTest, TheCameraHooksReverseLaterInScaledTimeAndRestoreTheFieldOfView) {
  PlayerVehicleHooks& hooks = Drive(2);
  Chase().autoReverse = false;
  hooks.StartCoroutine(hooks.ExecuteAfterDelay(2));
  RunFor(1.9);
  EXPECT_FALSE(Chase().autoReverse);
  // Time is frozen at 1.9 s of the 2 s delay. A wait in real time would end during the next
  // second, while a scaled one still has 0.1 s to go.
  engine::Time::SetTimeScale(0);
  RunFor(1);
  EXPECT_FALSE(Chase().autoReverse) << "scaled time stands still";
  engine::Time::SetTimeScale(1);
  // Driving forward clears the flag again each frame, so look at the end of every frame.
  bool reversed = false;
  for (int i = 0; i < 12 && !reversed; ++i) {
    Frames(1);
    reversed = Chase().autoReverse;
  }
  EXPECT_TRUE(reversed);

  Chase().minFieldOfView = 90;
  hooks.DefaultCamera();
  EXPECT_FLOAT_EQ(Chase().minFieldOfView, 55);
  EXPECT_TRUE(Log::Contains("Disbale Cutscene"));
}

TEST_F(PlayerVehicleHooksTest, SettingsStopTheVehicleThroughItsOwnSpeed) {
  PlayerVehicleHooks& hooks = Drive(2);
  auto* vehicle = level.cars[2]->GetComponent<platform::VehicleController>();
  vehicle->SetSpeedKmh(72);
  ASSERT_NEAR(vehicle->speedKmh(), 72, 1e-3);
  hooks.SetSpeed(0);
  EXPECT_FLOAT_EQ(vehicle->speedKmh(), 0);
}

}  // namespace
}  // namespace torvane::game::gameplay_test
