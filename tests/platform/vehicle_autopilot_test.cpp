// The levels hold together: on the real scenes, the AI driver on the player's car follows the course
// each mission places for it and wins the mission through the physics and the triggers alone, with
// nothing scripted but what a player does with their thumbs besides driving: the first touch of the
// brake button, which gives the player control, and declining a lucky box's reward when one is hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "engine/ui/button.h"
#include "game/world/pedestrian_controller_new.h"
#include "platform/pedestrians/pedestrian_walker.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::World;

GameObject* FindPath(const std::string& path) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy() && o.Path() == path) found = &o;
    return found == nullptr;
  });
  return found;
}

/// A world with physics and navigation that loads the game's own scene files (the test run
/// around every test supplies the store and the outside world's doubles).
struct RealScenes {
  World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  RealScenes() {
    engine::Log::SetEchoToStderr(false);
    engine::PhysicsWorld::Install(world);
    engine::NavMeshWorld::Install(world);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
    world.SetSceneSource(files.Source());
  }
};

/// The player's car: the active vehicle the player's controls drive.
VehicleController* PlayerCar() {
  VehicleController* car = nullptr;
  for (VehicleController* v : engine::FindObjectsOfType<VehicleController>())
    if (v->playerInput && !v->GetComponent<VehicleAiDriver>()) car = v;
  return car;
}

struct Mission {
  int level;
  const char* scene;
  const char* kind;
  /// Game seconds the autopilot may take before the check gives up (above the mission's own time).
  double seconds;
};

class AutopilotTest : public ::testing::TestWithParam<Mission> {};

// An established player enters the mission from the level list with it as the frontier; the autopilot
// drives; the mission must be won (the controller stores the next level as reached at once).
TEST_P(AutopilotTest, TheAutopilotWinsTheMissionThroughPhysicsAndTriggers) {
  const Mission& m = GetParam();
  RealScenes scenes;
  World& world = scenes.world;
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", m.level);
  PlayerPrefs::SetInt("PlayingPlayedLevel", m.level);
  PlayerPrefs::SetInt("CurrentSelectedLevel", m.level);
  PlayerPrefs::SetInt("FromMenu", 1);
  PlayerPrefs::SetInt("FreeMode", 0);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene(m.scene);
  world.RunFrame(World::kFixedDeltaTime);
  ASSERT_EQ(world.activeSceneName(), m.scene);

  VehicleController* car = PlayerCar();
  ASSERT_NE(car, nullptr) << "the player's car is active";
  const std::string route = "/Missions/Mission" + std::string(m.level < 10 ? "0" : "") + std::to_string(m.level) + "/Course/Route";
  GameObject* course = FindPath(route);
  ASSERT_NE(course, nullptr) << route;
  auto* autopilot = car->gameObject()->AddComponent<VehicleAiDriver>();
  autopilot->path = course->GetComponent<WaypointPath>();
  ASSERT_NE(autopilot->path.get(), nullptr);
  // flat out, as a player who means to win drives
  autopilot->cruiseSpeedKmh = car->maxSpeedKmh;
  autopilot->cornerSpeedKmh = 60;
  autopilot->useNitrous = true;

  // the lucky boxes' "no thanks" buttons; pressing one does something only while its panel is up
  std::vector<engine::Button*> declines;
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true))
    if (std::find(b->onClickMethods.begin(), b->onClickMethods.end(), "HideThisPanel.SkipAd") != b->onClickMethods.end())
      declines.push_back(b);

  bool won = false;
  double t = 0;
  for (; t < m.seconds && !won; t += World::kFixedDeltaTime) {
    car->controlEnabled = true;  // the brake button's first touch, which the level waits for
    world.RunFrame(World::kFixedDeltaTime);
    for (engine::Button* b : declines) b->Press();  // no thanks: drive on
    won = PlayerPrefs::GetInt("LevelCount") > m.level;
  }
  const engine::Vec3 at = car->transform().position();
  EXPECT_TRUE(won) << m.kind << " mission " << m.level << " not won after " << t << " s; the car is at " << at.x << ", " << at.z
                   << " heading for waypoint " << autopilot->waypointIndex << " of " << autopilot->path->count() << " ("
                   << autopilot->recoveries << " back-offs, " << autopilot->respawns << " respawns)";
  if (won) {
    EXPECT_LT(autopilot->respawns, 3) << "a course the autopilot can drive";
  }
}

// The snow race (level 5) is not among them: its route is the race car's own line, so an autopilot on
// it can only catch the race car and push it over the finish first.
INSTANTIATE_TEST_SUITE_P(Missions, AutopilotTest,
                         ::testing::Values(Mission{2, "SnowEnvironment", "checkpoint", 150},
                                           Mission{3, "SnowEnvironment", "checkpoint", 130},
                                           Mission{11, "ForestEnvironment", "coin", 170},
                                           Mission{13, "DesertEnvironment", "race", 150}),
                         [](const ::testing::TestParamInfo<Mission>& p) {
                           return std::string(p.param.kind) + "_level_" + std::to_string(p.param.level);
                         });

// A pedestrian's hit volume stands clear of the ground (so that Bullet does not test it against the
// ground's triangles every step), yet a car driven at it through the physics still knocks it out.
TEST(PedestrianKnockOutTest, ACarDrivenIntoAWalkerOfTheFreeWorldKnocksItOut) {
  RealScenes scenes;
  World& world = scenes.world;
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene("FreeWorld");
  world.RunFrame(World::kFixedDeltaTime);
  ASSERT_EQ(world.activeSceneName(), "FreeWorld");

  VehicleController* car = PlayerCar();
  ASSERT_NE(car, nullptr);
  GameObject* walker = FindPath("/Pedestrians/Walker0");
  ASSERT_NE(walker, nullptr);
  // it stands still, so that the car meets it head on
  if (auto* walk = walker->GetComponent<game::PedestrianControllerNew>()) walk->SetEnabled(false);
  if (auto* walk = walker->GetComponent<PedestrianWalker>()) walk->SetEnabled(false);
  const engine::Vec3 at = walker->transform().position();
  car->transform().SetPosition({at.x, 1.0f, at.z - 20});
  car->transform().SetRotation(engine::Quat(1, 0, 0, 0));

  bool gone = false;
  for (double t = 0; t < 8 && !gone; t += World::kFixedDeltaTime) {
    car->controlEnabled = true;
    car->HoldInput({.throttle = 1});
    world.RunFrame(World::kFixedDeltaTime);
    gone = FindPath("/Pedestrians/Walker0") == nullptr;
  }
  EXPECT_TRUE(gone) << "the walker is gone 2 s after the car hit it; the car is at " << car->transform().position().z
                    << ", the walker at " << at.z;
}

}  // namespace
}  // namespace torvane::platform::testing
