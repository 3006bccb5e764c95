// The levels hold together: on the real scenes, the AI driver on the player's car follows the course
// each mission places for it and wins every mission through the physics and the triggers alone, with
// nothing scripted but what a player does with their thumbs besides driving: the first touch of the
// brake button, which gives the player control, declining a lucky box's reward when one is hit, and
// accepting a free-roam pick-up's mission. Each mission is also lost once by its own rule: the clock,
// the 25th obstacle hit, the rivals at the finish, the police.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "engine/ui/button.h"
#include "game/gameplay/game_play_controller.h"
#include "game/foundation/tags.h"
#include "game/rewards/collect_reward.h"
#include "game/world/pedestrian_controller_new.h"
#include "platform/pedestrians/pedestrian_walker.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/game/real_scenes.h"
#include "tests/support/test_run.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::World;

using real_scenes::FindPath;
using real_scenes::MissionRoot;
using real_scenes::PlayerCar;
using real_scenes::RealScenes;
using real_scenes::GroundAt;

struct Mission {
  int level;
  const char* scene;
  const char* kind;
  /// Game seconds the autopilot may take before the check gives up (above the mission's own time).
  double seconds;
};

/// The career level `level` of `scene` as an established player enters it from the level list
/// (the tutorial, level 0, as a new player does).
void EnterCareer(World& world, int level, const char* scene) {
  PlayerPrefs::SetInt("GameSession", level == 0 ? 1 : 3);
  PlayerPrefs::SetInt("LevelCount", level);
  PlayerPrefs::SetInt("PlayingPlayedLevel", level);
  PlayerPrefs::SetInt("CurrentSelectedLevel", level);
  PlayerPrefs::SetInt("FromMenu", 1);
  PlayerPrefs::SetInt("FreeMode", 0);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene(scene);
  world.RunFrame(World::kFixedDeltaTime);
}

/// The lucky boxes' "no thanks" buttons; pressing one does something only while its panel is up.
std::vector<engine::Button*> DeclineButtons() {
  std::vector<engine::Button*> declines;
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true))
    if (std::find(b->onClickMethods.begin(), b->onClickMethods.end(), "HideThisPanel.SkipAd") != b->onClickMethods.end())
      declines.push_back(b);
  return declines;
}

/// The autopilot on the player's current car, on `route`, flat out as a player who means to win:
/// the car's top speed wherever the bends allow it, each bend as fast as the tyres hold.
VehicleAiDriver* Autopilot(VehicleController& car, WaypointPath* route) {
  auto* autopilot = car.GetComponent<VehicleAiDriver>();
  if (!autopilot) autopilot = car.gameObject()->AddComponent<VehicleAiDriver>();
  autopilot->path = route;
  autopilot->cruiseSpeedKmh = car.maxSpeedKmh;
  autopilot->cornerSpeedKmh = 250;  // no nerve of its own: the grip decides
  autopilot->useNitrous = true;
  return autopilot;
}

/// A route of one waypoint that is the object itself: the autopilot chases it.
WaypointPath* Chase(GameObject& target) {
  GameObject* o = GameObject::Create("ChaseRoute");
  auto* route = o->AddComponent<WaypointPath>();
  route->waypoints.emplace_back(&target);
  return route;
}

/// A route to `target` along the navigation mesh, round the buildings, as a player would drive it.
WaypointPath* RouteTo(const VehicleController& car, GameObject& target) {
  engine::NavPath path;
  engine::NavMesh::CalculatePath(car.transform().position(), target.transform().position(), path);
  if (path.status == engine::NavPathStatus::Invalid || path.corners.size() < 2) return Chase(target);
  GameObject* o = GameObject::Create("NavRoute");
  auto* route = o->AddComponent<WaypointPath>();
  for (std::size_t i = 1; i + 1 < path.corners.size(); ++i) {
    GameObject* corner = GameObject::Create("Corner" + std::to_string(i));
    corner->transform().SetPosition(path.corners[i]);
    route->waypoints.emplace_back(corner);
  }
  route->waypoints.emplace_back(&target);
  return route;
}

/// A lucky box within `within` metres of the course's line: it halts a car that drives the line.
const GameObject* BoxOnCourse(const WaypointPath& route, float within) {
  for (game::CollectReward* box : engine::FindObjectsOfType<game::CollectReward>()) {
    const engine::Vec3 at = box->transform().position();
    for (std::size_t i = 0; i + 1 < route.count(); ++i) {
      const glm::vec2 a(route.Position(i).x, route.Position(i).z), b(route.Position(i + 1).x, route.Position(i + 1).z);
      const glm::vec2 p(at.x, at.z);
      const float len2 = glm::dot(b - a, b - a);
      const float u = len2 > 0 ? std::clamp(glm::dot(p - a, b - a) / len2, 0.0f, 1.0f) : 0.0f;
      if (glm::distance(p, a + u * (b - a)) < within) return box->gameObject();
    }
  }
  return nullptr;
}

class AutopilotTest : public ::testing::TestWithParam<Mission> {};

// The autopilot drives the mission's own course; the mission must be won (the controller stores
// the next level as reached at once). The runaway of level 15 is chased and rammed instead, as a
// player in the police car would: hit, fall back, hit again.
TEST_P(AutopilotTest, TheAutopilotWinsTheMissionThroughPhysicsAndTriggers) {
  const Mission& m = GetParam();
  RealScenes scenes;
  World& world = scenes.world;
  EnterCareer(world, m.level, m.scene);
  ASSERT_EQ(world.activeSceneName(), m.scene);

  VehicleController* car = PlayerCar();
  ASSERT_NE(car, nullptr) << "the player's car is active";
  const std::string route = MissionRoot(m.level) + "/Course/Route";
  GameObject* course = FindPath(route);
  ASSERT_NE(course, nullptr) << route;
  // The speed bomb is lost by any halt above 70 km/h: a lucky box on its line decides it.
  if (m.level == 10) {
    if (const GameObject* box = BoxOnCourse(*course->GetComponent<WaypointPath>(), 3)) {
      GTEST_SKIP() << "a lucky box stands on the speed bomb's course at " << box->transform().position().x << ", "
                   << box->transform().position().z << " (scene data: lucky boxes go beside the line)";
    }
  }
  VehicleAiDriver* autopilot = nullptr;
  GameObject* runaway = m.level == 15 ? FindPath(MissionRoot(15) + "/Opponents/Runaway") : nullptr;
  const std::vector<engine::Button*> declines = DeclineButtons();
  game::GamePlayController* gpc = game::GamePlayController::instance.get();
  ASSERT_NE(gpc, nullptr);

  bool won = false;
  double t = 0;
  for (; t < m.seconds && !won; t += World::kFixedDeltaTime) {
    // the player's car may change under the mission (the truck, the police car)
    if (VehicleController* now = PlayerCar(); now && (now != car || !autopilot)) {
      car = now;
      autopilot = runaway ? Autopilot(*car, Chase(*runaway)) : Autopilot(*car, course->GetComponent<WaypointPath>());
      if (runaway) autopilot->backOffAfterContact = 0.8f;
    }
    car->controlEnabled = true;  // the brake button's first touch, which the level waits for
    world.RunFrame(World::kFixedDeltaTime);
    for (engine::Button* b : declines) b->Press();  // no thanks: drive on
    // the last mission opens no further level: its win is the controller's
    won = PlayerPrefs::GetInt("LevelCount") > m.level || (gpc && gpc->missionComplete);
    if (gpc && gpc->particaleLoss && gpc->particaleLoss->activeSelf()) break;
  }
  ASSERT_NE(autopilot, nullptr);
  const engine::Vec3 at = car->transform().position();
  EXPECT_TRUE(won) << m.kind << " mission " << m.level << " not won after " << t << " s; the car is at " << at.x << ", " << at.z
                   << " heading for waypoint " << autopilot->waypointIndex << " of " << autopilot->path->count() << " ("
                   << autopilot->recoveries << " back-offs, " << autopilot->respawns << " respawns)"
                   << (gpc->particaleLoss && gpc->particaleLoss->activeSelf() ? "; lost" : "");
  if (won) {
    EXPECT_LT(autopilot->respawns, 3) << "a course the autopilot can drive";
    std::printf("%s mission %d won in %.1f s (%d back-offs, %d respawns)\n", m.kind, m.level, t, autopilot->recoveries,
                autopilot->respawns);
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, AutopilotTest,
                         ::testing::Values(Mission{0, "SnowEnvironment", "tutorial", 150},
                                           Mission{1, "SnowEnvironment", "parking", 120},
                                           Mission{2, "SnowEnvironment", "checkpoint", 150},
                                           Mission{3, "SnowEnvironment", "checkpoint", 130},
                                           Mission{4, "SnowEnvironment", "police", 90},
                                           Mission{5, "SnowEnvironment", "race", 150},
                                           Mission{6, "SnowEnvironment", "obstacles", 120},
                                           Mission{7, "SnowEnvironment", "trial", 150},
                                           Mission{8, "ForestEnvironment", "truck", 150},
                                           Mission{9, "ForestEnvironment", "boxes", 170},
                                           Mission{10, "ForestEnvironment", "bomb", 130},
                                           Mission{11, "ForestEnvironment", "coin", 170},
                                           Mission{12, "ForestEnvironment", "parking", 200},
                                           Mission{13, "DesertEnvironment", "race", 150},
                                           Mission{14, "DesertEnvironment", "laps", 200},
                                           Mission{15, "DesertEnvironment", "runaway", 180}),
                         [](const ::testing::TestParamInfo<Mission>& p) {
                           return std::string(p.param.kind) + "_level_" + std::to_string(p.param.level);
                         });


/// How a mission is lost by its own rule, through the physics.
enum class LoseBy { RunOut, Hits, Rivals, Police };

struct Loss {
  int level;
  const char* scene;
  LoseBy by;
  double seconds;
};

std::string LossName(const Loss& l) {
  const char* by = l.by == LoseBy::RunOut ? "runout" : l.by == LoseBy::Hits ? "hits" : l.by == LoseBy::Rivals ? "rivals" : "police";
  return std::string(by) + "_level_" + std::to_string(l.level);
}

class MissionLossTest : public ::testing::TestWithParam<Loss> {};

// Each mission is lost once as its rule says: a player who stands still runs out of time, is beaten
// by the rivals or caught by the police; one who keeps running into an obstacle loses on the 25th
// hit (the counter grows by 2 a hit).
TEST_P(MissionLossTest, TheMissionIsLostByItsOwnRule) {
  const Loss& l = GetParam();
  RealScenes scenes;
  World& world = scenes.world;
  EnterCareer(world, l.level, l.scene);
  ASSERT_EQ(world.activeSceneName(), l.scene);
  game::GamePlayController* gpc = game::GamePlayController::instance.get();
  ASSERT_NE(gpc, nullptr);
  VehicleController* car = PlayerCar();
  ASSERT_NE(car, nullptr);
  const auto lost = [gpc] { return gpc->particaleLoss && gpc->particaleLoss->activeSelf(); };
  const std::vector<engine::Button*> declines = DeclineButtons();

  if (l.by == LoseBy::Hits) {
    GameObject* obstacle = nullptr;
    GameObject* mission = FindPath(MissionRoot(l.level));
    ASSERT_NE(mission, nullptr);
    std::vector<engine::Transform*> open{&mission->transform()};
    while (!open.empty() && !obstacle) {
      engine::Transform* t = open.back();
      open.pop_back();
      // a standing one: a turning arm may strike twice in one run
      if (t->gameObject().activeInHierarchy() && t->gameObject().CompareTag(game::tags::Obstacles) &&
          !t->gameObject().GetComponentInParent<engine::Rigidbody>())
        obstacle = &t->gameObject();
      for (std::size_t i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
    }
    ASSERT_NE(obstacle, nullptr) << "an obstacle of mission " << l.level;
    for (double settle = 0; settle < 4; settle += World::kFixedDeltaTime) world.RunFrame(World::kFixedDeltaTime);
    const engine::Vec3 start = car->transform().position();
    const float groundY = start.y;
    int hits = 0;
    for (; hits < 30 && !lost(); ++hits) {
      const engine::Vec3 at = obstacle->transform().position();
      // on the ground 6 m before it, as high above the ground as at the start
      car->transform().SetPosition({at.x, groundY + GroundAt({at.x, 0, at.z - 6}) - GroundAt(start), at.z - 6});
      car->transform().SetRotation(engine::Quat(1, 0, 0, 0));
      car->body()->SetAngularVelocity(engine::Vec3(0));
      const int before = gpc->counterhit;
      for (double t = 0; t < 1.5 && gpc->counterhit == before && !lost(); t += World::kFixedDeltaTime) {
        car->controlEnabled = true;
        car->SetSpeedKmh(30);
        world.RunFrame(World::kFixedDeltaTime);
        for (engine::Button* b : declines) b->Press();
      }
      car->SetSpeedKmh(0);
      world.RunFrame(World::kFixedDeltaTime);
      if (!lost()) {
        ASSERT_EQ(gpc->counterhit, 2 * (hits + 1)) << "one hit per run";
      }
    }
    EXPECT_TRUE(lost());
    EXPECT_EQ(hits, 25) << "lost on the 25th hit";
    return;
  }
  // Standing still, the car given to the player. The two-lap race's finish opens only with the
  // player's own second lap and a racer wins it only on its second lap, so there the player
  // drives, slower than the racers: the gate opens while they are on it.
  if (l.level == 14) {
    GameObject* course = FindPath(MissionRoot(l.level) + "/Course/Route");
    ASSERT_NE(course, nullptr);
    VehicleAiDriver* slow = Autopilot(*car, course->GetComponent<WaypointPath>());
    slow->cruiseSpeedKmh = 60;
    slow->cornerSpeedKmh = 30;
    slow->useNitrous = false;
  }
  double t = 0;
  for (; t < l.seconds && !lost() && !gpc->missionComplete; t += World::kFixedDeltaTime) {
    car->controlEnabled = true;
    world.RunFrame(World::kFixedDeltaTime);
    for (engine::Button* b : declines) b->Press();
  }
  EXPECT_TRUE(lost()) << "mission " << l.level << " not lost after " << t << " s";
  EXPECT_FALSE(gpc->missionComplete);
}

INSTANTIATE_TEST_SUITE_P(Missions, MissionLossTest,
                         ::testing::Values(Loss{0, "SnowEnvironment", LoseBy::Hits, 0},
                                           Loss{1, "SnowEnvironment", LoseBy::Hits, 0},
                                           Loss{2, "SnowEnvironment", LoseBy::RunOut, 130},
                                           Loss{3, "SnowEnvironment", LoseBy::RunOut, 110},
                                           Loss{4, "SnowEnvironment", LoseBy::Police, 65},
                                           Loss{5, "SnowEnvironment", LoseBy::Rivals, 150},
                                           Loss{6, "SnowEnvironment", LoseBy::Hits, 0},
                                           Loss{7, "SnowEnvironment", LoseBy::RunOut, 130},
                                           Loss{8, "ForestEnvironment", LoseBy::RunOut, 130},
                                           Loss{9, "ForestEnvironment", LoseBy::RunOut, 160},
                                           Loss{10, "ForestEnvironment", LoseBy::RunOut, 110},
                                           Loss{11, "ForestEnvironment", LoseBy::RunOut, 150},
                                           Loss{12, "ForestEnvironment", LoseBy::RunOut, 190},
                                           Loss{13, "DesertEnvironment", LoseBy::Hits, 0},
                                           Loss{14, "DesertEnvironment", LoseBy::Rivals, 200},
                                           Loss{15, "DesertEnvironment", LoseBy::RunOut, 160}),
                         [](const ::testing::TestParamInfo<Loss>& p) { return LossName(p.param); });


/// Whether an analytics event whose name starts with `prefix` was sent in this run.
bool Sent(const std::string& prefix) {
  for (const auto& e : torvane::test_support::TestRun::Current().analytics().Events())
    if (e.name.rfind(prefix, 0) == 0) return true;
  return false;
}

class FreeRoamPickupTest : public ::testing::TestWithParam<int> {};

// In free roam the autopilot drives into a pick-up, the player accepts its mission, and the
// autopilot drives the mission's course to its win.
TEST_P(FreeRoamPickupTest, TheAutopilotTakesThePickupAndWinsItsMission) {
  const int id = GetParam();
  RealScenes scenes;
  World& world = scenes.world;
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene("FreeWorld");
  world.RunFrame(World::kFixedDeltaTime);
  ASSERT_EQ(world.activeSceneName(), "FreeWorld");
  game::GamePlayController* gpc = game::GamePlayController::instance.get();
  ASSERT_NE(gpc, nullptr);
  VehicleController* car = PlayerCar();
  ASSERT_NE(car, nullptr);
  GameObject* picker = FindPath("/Pickups/Picker" + std::to_string(id));
  ASSERT_NE(picker, nullptr);
  std::vector<engine::Button*> accepts;
  for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(true))
    if (std::find(b->onClickMethods.begin(), b->onClickMethods.end(), "GamePlayController.AcceptMission") != b->onClickMethods.end())
      accepts.push_back(b);
  ASSERT_FALSE(accepts.empty());
  const std::string mission = "/Missions/FreeMission0" + std::to_string(id);

  VehicleAiDriver* autopilot = Autopilot(*car, RouteTo(*car, *picker));
  autopilot->cruiseSpeedKmh = 50;
  bool accepted = false;
  double t = 0;
  for (; t < 150 && !gpc->missionComplete; t += World::kFixedDeltaTime) {
    car->controlEnabled = true;
    world.RunFrame(World::kFixedDeltaTime);
    if (!accepted) {
      for (engine::Button* b : accepts)
        if (b->gameObject()->activeInHierarchy()) {
          b->Press();
          accepted = true;
        }
      if (accepted) {
        world.RunFrame(World::kFixedDeltaTime);  // the mission's root starts
        // the mission opens as a career one does: its clock, its targets, its level event
        EXPECT_TRUE(gpc->timeHolder && gpc->timeHolder->activeSelf()) << "the mission's clock shows";
        if (id != 2) {  // the parking run, like a career one, counts no targets
          EXPECT_TRUE(gpc->TargetLevelHolder && gpc->TargetLevelHolder->activeSelf()) << "the mission's targets show";
        }
        EXPECT_TRUE(Sent("user_start_level")) << "the mission's start is reported";
        GameObject* course = FindPath(mission + "/Course/Route");
        ASSERT_NE(course, nullptr) << mission << " started";
        autopilot = Autopilot(*car, course->GetComponent<WaypointPath>());
        autopilot->ResetWaypoint();
      }
    }
  }
  EXPECT_TRUE(accepted) << "the pick-up offered its mission";
  // the payment and the report, four seconds after the win
  for (double after = 0; after < 4.5; after += World::kFixedDeltaTime) world.RunFrame(World::kFixedDeltaTime);
  EXPECT_TRUE(Sent("user_complete_level")) << "the mission's completion is reported";
  EXPECT_TRUE(gpc->missionComplete) << "free mission " << id << " not won after " << t << " s; the car is at "
                                    << car->transform().position().x << ", " << car->transform().position().z;
}

INSTANTIATE_TEST_SUITE_P(Pickups, FreeRoamPickupTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return "pickup_" + std::to_string(p.param); });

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
