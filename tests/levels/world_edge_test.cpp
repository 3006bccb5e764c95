// No edge to fall off: on the real gameplay scenes, through the physics, a car driven flat out in
// any direction stays in the world, and a vehicle that ends below the ground or beyond the border
// anyway is put back on the road and lands on its wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "engine/ui/button.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/player_respawn.h"
#include "game/world/world_bounds.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;
using engine::World;
using platform::VehicleAiDriver;
using platform::VehicleController;
using real_scenes::FindAnyPath;

constexpr float kRestHeight = 0.9f;
constexpr float kWorldHalf = 600;  // the ground reaches this far from the centre each way

/// The height of the static ground below `p` (vehicles in the way are looked through).
float GroundBelow(Vec3 p) {
  Vec3 from = p + Vec3(0, 20, 0);
  engine::RaycastHit hit;
  for (int tries = 0; tries < 8; ++tries) {
    if (!engine::Physics::Raycast(from, {0, -1, 0}, 200, engine::Physics::kAllLayers, hit)) return NAN;
    if (!hit.rigidbody) return hit.point.y;
    from = hit.point - Vec3(0, 0.01f, 0);
  }
  return NAN;
}

/// A gameplay scene with physics and navigation, entered as an established player entering
/// `level` from the level list (or free roam).
struct DrivenScene {
  World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  std::vector<engine::Button*> declines;

  DrivenScene(const std::string& scene, int level) {
    engine::Log::SetEchoToStderr(false);
    engine::PhysicsWorld::Install(world);
    engine::NavMeshWorld::Install(world);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
    world.SetSceneSource(files.Source());
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("FreeMode", level < 0 ? 1 : 0);
    PlayerPrefs::SetInt("LevelCount", std::max(level, 0));
    PlayerPrefs::SetInt("PlayingPlayedLevel", std::max(level, 0));
    PlayerPrefs::SetInt("CurrentSelectedLevel", std::max(level, 0));
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("SelectedCar", 0);
    world.LoadScene(scene);
    world.RunFrame(World::kFixedDeltaTime);
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true))
      if (std::find(b->onClickMethods.begin(), b->onClickMethods.end(), "HideThisPanel.SkipAd") != b->onClickMethods.end())
        declines.push_back(b);
  }

  /// The player's car: the active vehicle the player's controls drive.
  static VehicleController* PlayerCar() {
    VehicleController* car = nullptr;
    for (VehicleController* v : engine::FindObjectsOfType<VehicleController>())
      if (v->playerInput && !v->GetComponent<VehicleAiDriver>()) car = v;
    return car;
  }

  /// One fixed step with the mission held open: its clock stopped, control given, lucky boxes declined.
  void Step(VehicleController& car) {
    if (GamePlayController* gpc = GamePlayController::instance.get()) gpc->stoptime = false;
    car.controlEnabled = true;
    world.RunFrame(World::kFixedDeltaTime);
    for (engine::Button* b : declines) b->Press();
  }
};

/// Resting on its wheels on the ground below it.
::testing::AssertionResult RestsOnTheGround(VehicleController& car) {
  const Vec3 at = car.transform().position();
  const float ground = GroundBelow(at);
  if (std::isnan(ground)) return ::testing::AssertionFailure() << "no ground below " << at.x << ", " << at.z;
  if (car.wheelsOnGround() < 4 || std::fabs(at.y - ground - kRestHeight) > 0.2f)
    return ::testing::AssertionFailure() << car.wheelsOnGround() << " wheels on the ground, " << at.y - ground
                                         << " m above it at " << at.x << ", " << at.z;
  return ::testing::AssertionSuccess();
}

struct SceneCase {
  const char* scene;
  int level;  // -1: free roam
};

class WorldEdgeDriveTest : public ::testing::TestWithParam<SceneCase> {};

// Twenty headings from the level's start, a minute flat out in each with the wheel straight:
// the border stops the car every time, and any put-back lands it on its wheels.
TEST_P(WorldEdgeDriveTest, FlatOutInTwentyDirectionsTheCarNeverLeavesTheWorld) {
  DrivenScene scene(GetParam().scene, GetParam().level);
  VehicleController* car = DrivenScene::PlayerCar();
  ASSERT_NE(car, nullptr);
  auto* bounds = engine::FindObjectsOfType<WorldBounds>().front();
  ASSERT_NE(bounds, nullptr) << "the scene has its world bounds";
  for (int i = 0; i < 25; ++i) scene.Step(*car);  // placed and released
  const Vec3 start = car->transform().position();

  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> heading(0, 360);
  for (int run = 0; run < 20; ++run) {
    const float yaw = heading(rng);
    SCOPED_TRACE(::testing::Message() << "run " << run << ", heading " << yaw);
    car->transform().SetPosition(start);
    car->transform().SetRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
    car->body()->SetVelocity(Vec3(0));
    car->body()->SetAngularVelocity(Vec3(0));
    car->HoldInput({.throttle = 1});
    int putBack = bounds->putBack;
    double landedAgo = -1;  // seconds since the last put-back, while its landing is awaited
    for (double t = 0; t < 60; t += World::kFixedDeltaTime) {
      scene.Step(*car);
      const Vec3 at = car->transform().position();
      ASSERT_LE(std::fabs(at.x), kWorldHalf) << "left the world at " << at.x << ", " << at.y << ", " << at.z << " after " << t << " s";
      ASSERT_LE(std::fabs(at.z), kWorldHalf) << "left the world at " << at.x << ", " << at.y << ", " << at.z << " after " << t << " s";
      ASSERT_GT(at.y, -2.0f) << "fell through the ground at " << at.x << ", " << at.z << " after " << t << " s";
      if (bounds->putBack != putBack) {
        putBack = bounds->putBack;
        landedAgo = 0;
      } else if (landedAgo >= 0 && (landedAgo += World::kFixedDeltaTime) >= 1.0) {
        EXPECT_TRUE(RestsOnTheGround(*car)) << "a second after a put-back";
        landedAgo = -1;
      }
    }
    car->ReleaseInput();
  }
}

INSTANTIATE_TEST_SUITE_P(GameplayScenes, WorldEdgeDriveTest,
                         ::testing::Values(SceneCase{"SnowEnvironment", 0}, SceneCase{"ForestEnvironment", 12},
                                           SceneCase{"DesertEnvironment", 13}, SceneCase{"FreeWorld", -1}),
                         [](const ::testing::TestParamInfo<SceneCase>& p) { return std::string(p.param.scene); });

struct PutBackCase {
  const char* name;
  const char* scene;
  int level;
  /// The vehicle sent off the world: empty for the player's car, else an AI driver's path.
  const char* vehicle;
  /// Where it is sent (the world's edge is ±600 m; the ground is at 0).
  Vec3 to;
  /// The player first drives through this respawn checkpoint (empty: none).
  const char* passed;
};

class WorldEdgePutBackTest : public ::testing::TestWithParam<PutBackCase> {};

// A vehicle beyond the border or under the ground comes back where the rules say, on its wheels.
TEST_P(WorldEdgePutBackTest, AVehicleOffTheWorldIsPutBackOnTheRoadOnItsWheels) {
  const PutBackCase& c = GetParam();
  DrivenScene scene(c.scene, c.level);
  VehicleController* player = DrivenScene::PlayerCar();
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 25; ++i) scene.Step(*player);

  Vec3 expected = player->transform().position();  // where the mission starts
  if (*c.passed) {
    GameObject* point = FindAnyPath(c.passed);
    ASSERT_NE(point, nullptr) << c.passed;
    expected = point->transform().position();
    player->transform().SetPosition(expected);
    for (int i = 0; i < 10; ++i) scene.Step(*player);
    ASSERT_EQ(PlayerRespawn::RegisteredInstance()->checkpoints[static_cast<std::size_t>(
                  PlayerRespawn::RegisteredInstance()->currentCheckpoint())].get(),
              point)
        << "the checkpoint counts as passed";
  }
  VehicleController* sent = player;
  if (*c.vehicle) {
    GameObject* ai = FindAnyPath(c.vehicle);
    ASSERT_NE(ai, nullptr) << c.vehicle;
    sent = ai->GetComponent<VehicleController>();
    for (int i = 0; i < 100; ++i) scene.Step(*player);  // under way
    expected = ai->transform().position();
  }
  sent->transform().SetPosition(c.to);
  for (int i = 0; i < 150; ++i) scene.Step(*player);

  const Vec3 at = sent->transform().position();
  if (!*c.vehicle) {
    EXPECT_NEAR(at.x, expected.x, 0.5) << "put back where the rules say";
    EXPECT_NEAR(at.z, expected.z, 0.5) << "put back where the rules say";
  } else {
    EXPECT_LT(glm::distance(Vec3(at.x, 0, at.z), Vec3(expected.x, 0, expected.z)), 80.0f) << "back on its course";
  }
  EXPECT_TRUE(RestsOnTheGround(*sent));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldEdgePutBackTest,
    ::testing::Values(
        PutBackCase{"PlayerUnderTheGroundBeforeAnyCheckpoint", "SnowEnvironment", 2, "", {0, -30, 0}, ""},
        // a respawn on level road: a car left on a slope rolls off it
        PutBackCase{"PlayerBeyondTheEastBorderAfterACheckpoint", "SnowEnvironment", 3, "", {640, 1, 100},
                    "/Missions/Mission03/Respawn/RP12"},
        PutBackCase{"PlayerUnderTheGroundInFreeRoam", "FreeWorld", -1, "", {100, -40, 100}, ""},
        PutBackCase{"RacerBeyondTheNorthBorder", "DesertEnvironment", 13, "/Missions/Mission13/Opponents/Racer1",
                    {0, 1, 650}, ""},
        PutBackCase{"RacerUnderTheGround", "DesertEnvironment", 13, "/Missions/Mission13/Opponents/Racer2",
                    {10, -25, 10}, ""}),
    [](const ::testing::TestParamInfo<PutBackCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace torvane::game
