/*
 * Checks two uses of checkpoints: moving a vehicle back to one, and revealing a sequence one
 * element at a time. Scenes are built in the tweak callback, which runs inside Play, so pointers
 * such as respawn, points and h are usable only after Play returns. A respawn test then enters a
 * checkpoint by dispatching a trigger contact or by setting the index, calls RespawnPlayer, and
 * reads the transform, body and log. A sequence test calls Advance or Referesh and compares which
 * elements are active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/tags.h"
#include "engine/physics/contact_dispatch.h"
#include "game/world/checkpoint.h"
#include "game/world/player_respawn.h"
#include "tests/game/world_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;
using engine::Vec3;

/// Respawn checkpoints along +z at z = 100, 200, 300; every level faces +z.
class RespawnTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    tweak = [this](Level& l) {
      // The callback can run more than once in a test, because a case may relaunch and play again.
      // Without clearing, points[1] would still name an object of the first scene.
      points.clear();
      GameObject* root = GameObject::Create("Respawn");
      respawn = root->AddComponent<PlayerRespawn>();
      for (int i = 0; i < 3; ++i) {
        GameObject* point = GameObject::Create("Checkpoint" + std::to_string(i));
        point->transform().SetPosition({0, 1, 100.0f * static_cast<float>(i + 1)});
        point->SetTag(engine::Tag::Untagged);
        point->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
        auto* checkpoint = point->AddComponent<Checkpoint>();
        checkpoint->checkpointIndex = i;
        checkpoint->playerRespawn = respawn;
        respawn->checkpoints.emplace_back(point);
        points.push_back(point);
      }
      // Levels are indexed by level number, so a test that plays level 3 turns levels[3] to change
      // the direction of its respawn.
      for (int i = 0; i < kLevels; ++i) respawn->levels.emplace_back(GameObject::Create("Level" + std::to_string(i)));
      // The player's collider is a "Player"-tagged shell below each vehicle.
      for (GameObject* car : l.cars) {
        GameObject* shell = GameObject::Create("Hitbox");
        shell->SetTag(game::tags::Player);
        // The shell is attached as the car's last child, and Through relies on that position to
        // find it.
        shell->transform().SetParent(&car->transform());
        shell->AddComponent<engine::BoxCollider>();
      }
    };
  }

  /// The vehicle drives through checkpoint i.
  void Through(GameObject* car, int i) {
    // Takes the last child as the shell. A test that attaches another child to the car after Play
    // would make this pick the wrong object.
    auto* shell = car->transform().GetChild(car->transform().childCount() - 1)->gameObject().GetComponent<engine::BoxCollider>();
    // A failed assertion here leaves only this helper, not the calling test, so later checks still
    // run.
    ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*shell, *points[static_cast<std::size_t>(i)]->GetComponent<engine::BoxCollider>()));
  }
  engine::Rigidbody& BodyOf(GameObject* car) { return *car->GetComponent<engine::Rigidbody>(); }

  PlayerRespawn* respawn = nullptr;
  std::vector<GameObject*> points;
};

TEST_F(RespawnTest, TheCheckpointEnteredLastWinsAlsoWhenDrivingBack) {
  PlayerPrefs::SetInt("SelectedCar", 4);
  Play(3, 3);
  RunFor(0.3);
  GameObject* car = level.cars[4];
  ASSERT_EQ(respawn->player.get(), car);
  // Index 2 is entered before index 0, so a rule that kept the highest index would respawn at z =
  // 300 instead of 100.
  Through(car, 2);
  Through(car, 0);
  EXPECT_TRUE(Log::Contains("Checkpoint set to: 2"));
  // The car is put far from all three checkpoints, so that only a real move can bring it to z =
  // 100.
  car->transform().SetPosition({40, 1, 500});
  respawn->RespawnPlayer();
  EXPECT_EQ(car->transform().position(), Vec3(0, 1, 100));
  EXPECT_TRUE(Log::Contains("Using checkpoint position: (0.00, 1.00, 100.00)"));
}

TEST_F(RespawnTest, OnlyThePlayersShellAndValidIndexesCount) {
  Play(3, 3);
  // With three checkpoints the valid indexes are 0 to 2. Both 3, one past the end, and -1 are
  // ignored, and the current index keeps -1, its value before any checkpoint is reached.
  respawn->SetCheckpoint(3);
  respawn->SetCheckpoint(-1);
  EXPECT_EQ(respawn->currentCheckpoint(), -1);
  GameObject* stranger = Tagged(game::tags::RaceCar, true, "Stranger");
  ASSERT_TRUE(engine::ContactDispatch::TriggerEnter(*stranger->GetComponent<engine::BoxCollider>(),
                                                    *points[1]->GetComponent<engine::BoxCollider>()));
  EXPECT_EQ(respawn->currentCheckpoint(), -1);
}

// One starting direction for a respawn: vehicleYaw is in degrees and is set just before the
// respawn, and log is the line expected for it.
struct FacingCase {
  const char* name;
  float vehicleYaw;
  const char* log;
};

TEST_F(RespawnTest, ARespawnedVehicleFacesAlongTheLevelWhicheverWayItPointed) {
  // The sign of the dot product between the vehicle's forward axis and the level's decides the
  // wording. Yaw 20 gives cos 20 = 0.94, so it counts as facing; 180 gives -1 and 100 gives -0.17,
  // so both count as opposite. The final direction is +z in all three cases.
  const FacingCase cases[] = {
      {"pointing ahead", 20, "Player respawned facing the checkpoint: (0.00, 0.00, 0.00)"},
      {"pointing backwards", 180, "Player respawned facing opposite of checkpoint: (0.00, 0.00, 0.00)"},
      {"side on, a little back", 100, "Player respawned facing opposite of checkpoint: (0.00, 0.00, 0.00)"},
  };
  for (const FacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a fresh launch, so that a line logged by one case cannot satisfy the next.
    Relaunch();
    Play(3, 3);
    RunFor(0.3);
    GameObject* car = respawn->player.get();
    Through(car, 1);
    car->transform().SetEulerAngles({0, c.vehicleYaw, 0});
    respawn->RespawnPlayer();
    EXPECT_TRUE(Log::Contains(c.log));
    EXPECT_NEAR(glm::dot(car->transform().forward(), Vec3(0, 0, 1)), 1, 1e-4);
  }
}

TEST_F(RespawnTest, LevelsTurnTheVehicleToTheirOwnDirection) {
  Play(3, 3);
  RunFor(0.3);
  // A yaw of 90 turns the level's forward axis from +z to +x. A car at 27 degrees is 63 degrees
  // away from it, and cos 63 = 0.45 is positive, hence the "facing" wording in the log.
  respawn->levels[3]->transform().SetEulerAngles({0, 90, 0});
  GameObject* car = respawn->player.get();
  Through(car, 0);
  respawn->RespawnPlayer();
  EXPECT_NEAR(glm::dot(car->transform().forward(), Vec3(1, 0, 0)), 1, 1e-4);
  EXPECT_TRUE(Log::Contains("Player respawned facing the checkpoint: (0.00, 90.00, 0.00)")) << "placed at 27 degrees";
}

TEST_F(RespawnTest, BeforeAnyCheckpointTheVehicleStaysAndItsPhysicsStillSettle) {
  Play(3, 3);
  RunFor(0.3);
  GameObject* car = respawn->player.get();
  car->transform().SetPosition({7, 1, 7});
  car->transform().SetEulerAngles({0, 200, 0});
  // Kept as a quaternion, so the later comparison does not depend on converting to Euler angles
  // and back.
  const engine::Quat before = car->transform().rotation();
  respawn->RespawnPlayer();
  EXPECT_EQ(car->transform().position(), Vec3(7, 1, 7));
  EXPECT_EQ(car->transform().rotation(), before);
  // The same fallback line is expected exactly twice for one respawn, so a count is needed where
  // Log::Contains would accept one.
  int warnings = 0;
  for (const auto& line : Log::Lines())
    if (line.text == "Using fallback player position.") ++warnings;
  EXPECT_EQ(warnings, 2);
  EXPECT_TRUE(BodyOf(car).isKinematic());
  RunFor(0.3);
  EXPECT_FALSE(BodyOf(car).isKinematic());
  EXPECT_EQ(BodyOf(car).interpolation, engine::RigidbodyInterpolation::Interpolate);
}

TEST_F(RespawnTest, WhilePausedTheVehicleMovesAndItsPhysicsComeBackInRealTime) {
  Play(3, 3);
  RunFor(0.3);
  GameObject* car = respawn->player.get();
  Through(car, 1);
  // At time scale 0 a timer in game time would never run out, so the release seen below has to be
  // counted in real time.
  engine::Time::SetTimeScale(0);
  respawn->RespawnPlayer();
  EXPECT_EQ(car->transform().position(), Vec3(0, 1, 200));
  EXPECT_TRUE(BodyOf(car).isKinematic());
  EXPECT_EQ(BodyOf(car).interpolation, engine::RigidbodyInterpolation::None);
  // The body is still held after 0.2 s and free after 0.3 s, which brackets the length of the
  // hold.
  RunFor(0.2);
  EXPECT_TRUE(BodyOf(car).isKinematic());
  RunFor(0.1);
  EXPECT_FALSE(BodyOf(car).isKinematic());
}

TEST_F(RespawnTest, InTheDesertPoliceMissionThePoliceCarIsMoved) {
  Play(15, 15);
  RunFor(0.3);
  EXPECT_EQ(respawn->player.get(), level.police);
  // The index is set directly, without a contact; index 2 stands at z = 300.
  respawn->SetCheckpoint(2);
  respawn->RespawnPlayer();
  EXPECT_EQ(level.police->transform().position(), Vec3(0, 1, 300));
}

TEST_F(RespawnTest, AfterAChangeOfVehicleTheNewOneIsMovedAndTheFirstBodyIsHeld) {
  PlayerPrefs::SetInt("SelectedCar", 2);
  Play(3, 3);
  RunFor(0.3);
  platform::ChaseCamera& camera = *level.gpc->MainCamera->GetComponent<platform::ChaseCamera>();
  level.cars[9]->SetActive(true);
  camera.SetTarget(level.cars[9]);
  EXPECT_EQ(respawn->player.get(), level.cars[9]);
  camera.SetTarget(nullptr);
  EXPECT_EQ(respawn->player.get(), level.cars[9]) << "no new vehicle, no change";

  respawn->SetCheckpoint(0);
  respawn->RespawnPlayer();
  EXPECT_EQ(level.cars[9]->transform().position(), Vec3(0, 1, 100));
  EXPECT_TRUE(BodyOf(level.cars[2]).isKinematic()) << "the body found at scene start";
  EXPECT_FALSE(BodyOf(level.cars[9]).isKinematic());

  // Driving through a checkpoint while the camera follows another vehicle switches too.
  camera.SetTarget(level.cars[2]);
  // Puts player out of step with the camera on purpose. The contact comes from vehicle 9, yet
  // player must become vehicle 2, the one the camera follows.
  respawn->player = level.cars[9];
  Through(level.cars[9], 2);
  EXPECT_EQ(respawn->player.get(), level.cars[2]);
}

// ------------------------------------------------------------------ the checkpoint sequence

class SequenceTest : public WorldTest {
 protected:
  static std::vector<bool> Visible(const CheckpointHandler& h) {
    std::vector<bool> out;
    for (const auto& e : h.AllcheckPoints) out.push_back(e->activeSelf());
    return out;
  }
};

TEST_F(SequenceTest, OnlyTheCurrentElementIsVisibleUntilAllAreTaken) {
  CheckpointHandler* h = nullptr;
  // h is captured by reference because the sequence does not exist until Play runs this callback.
  tweak = [&](Level&) { h = Sequence(3); };
  Play(2, 2);
  EXPECT_EQ(CheckpointHandler::instance.get(), h);
  EXPECT_EQ(Visible(*h), (std::vector<bool>{true, false, false}));
  for (int taken = 1; taken <= 3; ++taken) {
    ASSERT_TRUE(h->Advance());
    EXPECT_EQ(h->currentCheckpointIndex, taken);
    // Taking element n shows element n, counted from 0. After the third, taken is 3 and matches no
    // index, so nothing stays visible.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h->AllcheckPoints[static_cast<std::size_t>(i)]->activeSelf(), i == taken);
  }
  EXPECT_EQ(Visible(*h), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(TextOf(level.gpc->RemaingTarget), "3");
  // Once the sequence is used up, Advance reports false instead of moving the index further.
  EXPECT_FALSE(h->Advance());
}

TEST_F(SequenceTest, RefreshStartsTheSequenceOver) {
  CheckpointHandler* h = nullptr;
  tweak = [&](Level&) {
    h = Sequence(4);
    for (const auto& e : h->AllcheckPoints) e->SetActive(true);  // the scene left them all on
  };
  Play(2, 2);
  EXPECT_EQ(Visible(*h), (std::vector<bool>{true, false, false, false}));
  // Two steps bring the index to 2, so the reset has both an index and a visible element to undo.
  h->Advance();
  h->Advance();
  h->Referesh();
  EXPECT_EQ(h->currentCheckpointIndex, 0);
  EXPECT_EQ(Visible(*h), (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace torvane::game::gameplay_test
