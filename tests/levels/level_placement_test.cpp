// The gameplay scenes' layouts are fair to drive: what a player meets on a course is where the
// missions' rules expect it, on the real scene files with their ground in the physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/mission_open.h"
#include "game/rewards/collect_reward.h"
#include "game/rewards/lucky_box_pooler.h"
#include "game/world/checkpoint.h"
#include "game/world/missio_picker_data.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using real_scenes::FindAnyPath;

/// A vehicle's origin above the ground when it rests on its wheels.
constexpr float kRestHeight = 0.9f;

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The distance on the ground from `p` to the segment from `a` to `b`.
float DistanceToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return FlatDistance(p, {a.x + dx * t, 0, a.z + dz * t});
}

std::vector<Vec3> Points(const platform::WaypointPath& path) {
  std::vector<Vec3> out;
  for (std::size_t i = 0; i < path.count(); ++i) out.push_back(path.Position(i));
  return out;
}

class LevelLayoutTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    engine::PhysicsWorld::Install(world);
    ASSERT_TRUE(files.LoadInto(GetParam()));
    world.RunFrame(engine::World::kFixedDeltaTime);
  }
  template <class T>
  static std::vector<T*> All() {
    return engine::FindObjectsOfType<T>(true);
  }
  /// The height of the solid ground below `p`, or NaN where there is none.
  static float GroundBelow(Vec3 p) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(p + Vec3(0, 50, 0), {0, -1, 0}, 200, engine::Physics::kAllLayers, hit))
      return std::numeric_limits<float>::quiet_NaN();
    return hit.point.y;
  }
  /// The courses of the scene: every waypoint path with a line to follow.
  static std::vector<std::vector<Vec3>> Courses() {
    std::vector<std::vector<Vec3>> out;
    for (platform::WaypointPath* path : All<platform::WaypointPath>())
      if (path->count() >= 2) out.push_back(Points(*path));
    return out;
  }

  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
};

// A lucky box halts the car that drives into it: on a course it would cost a speed bomb or a
// race to anyone who drives straight, so every box stands clear of every course's line.
TEST_P(LevelLayoutTest, LuckyBoxesStandBesideTheCoursesNeverOnThem) {
  constexpr float kClear = 4.5f;  // half a car and half a box's trigger, and a margin
  std::vector<Vec3> boxes;
  for (LuckyBoxPooler* pooler : All<LuckyBoxPooler>())
    boxes.insert(boxes.end(), pooler->spawnPositions.begin(), pooler->spawnPositions.end());
  for (CollectReward* box : All<CollectReward>())
    if (box->gameObject()->Path().rfind("/LuckyBoxVariants/", 0) == 0) boxes.push_back(box->transform().position());
  ASSERT_FALSE(boxes.empty());
  const auto courses = Courses();
  for (const Vec3& box : boxes) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const auto& line : courses)
      for (std::size_t i = 0; i + 1 < line.size(); ++i) nearest = std::min(nearest, DistanceToSegment(box, line[i], line[i + 1]));
    EXPECT_GE(nearest, kClear) << "a lucky box at " << box.x << ", " << box.z;
  }
}

// A respawn puts the vehicle at its checkpoint's centre: that centre is where a car rests on
// its wheels, so a respawned car neither drops nor sinks.
TEST_P(LevelLayoutTest, RespawnPointsAreAtRestHeightAboveTheGround) {
  const auto checkpoints = All<Checkpoint>();
  ASSERT_FALSE(checkpoints.empty());
  for (Checkpoint* c : checkpoints) {
    const Vec3 at = c->transform().position();
    const float ground = GroundBelow(at);
    ASSERT_FALSE(std::isnan(ground)) << c->gameObject()->Path() << " has ground below it";
    EXPECT_NEAR(at.y - ground, kRestHeight, 0.1f) << c->gameObject()->Path();
  }
}

// Racers and the runaway start from their own points and drive away from the player's start:
// the first leg of their route neither runs back behind them nor across the player's car.
TEST_P(LevelLayoutTest, OpponentsStartOnTheirOwnPointsAndDriveAhead) {
  GamePlayController* gpc = All<GamePlayController>().front();
  for (platform::VehicleAiDriver* ai : All<platform::VehicleAiDriver>()) {
    const platform::WaypointPath* path = ai->path.get();
    ASSERT_NE(path, nullptr) << ai->gameObject()->Path();
    if (path->count() < 2) continue;  // a chaser follows the player, not a course
    GameObject* mission = nullptr;
    for (const auto& m : gpc->AllMissions)
      if (m && ai->gameObject()->Path().rfind(m->Path() + "/", 0) == 0) mission = m.get();
    ASSERT_NE(mission, nullptr) << ai->gameObject()->Path() << " belongs to a mission";
    SCOPED_TRACE(ai->gameObject()->Path());
    const Vec3 start = mission->transform().position();
    const Vec3 ahead = mission->transform().forward();
    const Vec3 car = ai->transform().position();
    const Vec3 first = path->Position(0);
    EXPECT_GT(FlatDistance(car, start), 3.0f) << "its own start point, not the player's";
    EXPECT_GT(glm::dot(first - car, ahead), 0.0f) << "its route starts ahead of it";
    EXPECT_GT(DistanceToSegment(start, car, first), 2.5f) << "its first leg keeps clear of the player's car";
  }
}

INSTANTIATE_TEST_SUITE_P(GameplayScenes, LevelLayoutTest,
                         ::testing::Values("SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"));

// The runaway of the desert police mission has its head start: it stands well ahead of the
// player's police car and every waypoint of its route lies further on.
TEST(RunawayPlacementTest, TheRunawayStartsAheadAndItsRouteNeverLeadsBack) {
  engine::Log::SetEchoToStderr(false);
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  ASSERT_TRUE(files.LoadInto("DesertEnvironment"));
  GameObject* mission = FindAnyPath("/Missions/Mission15");
  GameObject* runaway = FindAnyPath("/Missions/Mission15/Opponents/Runaway");
  GameObject* police = FindAnyPath("/Missions/Mission15/Opponents/PoliceCar");
  ASSERT_TRUE(mission && runaway && police);
  const Vec3 ahead = mission->transform().forward();
  const float lead = glm::dot(runaway->transform().position() - police->transform().position(), ahead);
  EXPECT_GE(lead, 60.0f) << "a head start";
  const auto* path = runaway->GetComponent<platform::VehicleAiDriver>()->path.get();
  ASSERT_NE(path, nullptr);
  for (const Vec3& p : Points(*path))
    EXPECT_GT(glm::dot(p - runaway->transform().position(), ahead), 0.0f) << "a waypoint at " << p.x << ", " << p.z;
}

// A free-roam mission starts like a career one: its root's MissionOpen shows the time and the
// target count its pick-up offers, picks music and names a level number for the analytics.
TEST(FreeRoamMissionTest, EveryPickedMissionOpensWithThePickupsTimeAndTargets) {
  engine::Log::SetEchoToStderr(false);
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  ASSERT_TRUE(files.LoadInto("FreeWorld"));
  GamePlayController* gpc = engine::FindObjectsOfType<GamePlayController>(true).front();
  const auto pickers = engine::FindObjectsOfType<MissioPickerData>(true);
  ASSERT_FALSE(pickers.empty());
  for (MissioPickerData* picker : pickers) {
    SCOPED_TRACE(picker->gameObject()->Path());
    ASSERT_GE(picker->missionID, 0);
    ASSERT_LT(picker->missionID, static_cast<int>(gpc->AllMissions.size()));
    GameObject* root = gpc->AllMissions[static_cast<std::size_t>(picker->missionID)].get();
    ASSERT_NE(root, nullptr);
    auto* open = root->GetComponent<MissionOpen>();
    ASSERT_NE(open, nullptr) << root->Path();
    EXPECT_TRUE(open->isTimeBase);
    EXPECT_FLOAT_EQ(open->missionTime, picker->timerformisson);
    if (open->isTargetBase) {
      EXPECT_EQ(open->totalTarget, picker->totalTarget);
    }
    EXPECT_TRUE(open->bgMusic) << "the music source";
    EXPECT_NE(open->MusicFor(open->levelNumber), nullptr) << "a level number that picks music";
    for (int careerOnly : {5, 12, 16}) EXPECT_NE(open->levelNumber, careerOnly) << "a career mission's own rules";
  }
}

}  // namespace
}  // namespace torvane::game
