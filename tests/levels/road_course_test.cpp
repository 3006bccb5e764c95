// The gameplay scenes' roads as a player meets them: the drawn roads lie on the ground, and every
// race and checkpoint run winds through bends of several radii and climbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/terrain.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using real_scenes::FindAnyPath;
using real_scenes::GroundAt;

class RoadSceneTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    ASSERT_TRUE(files.LoadInto(GetParam()));
  }
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
};

// Every painted band lies just above the terrain: never buried in it, never floating over it.
TEST_P(RoadSceneTest, TheDrawnRoadsLieOnTheGround) {
  const auto strips = engine::FindObjectsOfType<engine::RoadStrip>(true);
  ASSERT_GE(strips.size(), 2u) << "the surface and its verges";
  for (const engine::RoadStrip* strip : strips) {
    ASSERT_FALSE(strip->points.empty()) << strip->gameObject()->Path();
    for (const Vec3& p : strip->points) {
      const float above = p.y - GroundAt(p);
      ASSERT_GE(above, 0.0f) << strip->gameObject()->Path() << " at " << p.x << ", " << p.z;
      ASSERT_LE(above, 0.5f) << strip->gameObject()->Path() << " at " << p.x << ", " << p.z;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GameplayScenes, RoadSceneTest,
                         ::testing::Values("SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"));

struct Run {
  const char* scene;
  const char* root;
};

std::string RunName(const ::testing::TestParamInfo<Run>& p) { return p.param.root + std::string("/Missions/").size(); }

/// A bend of a route: how far it turns (radians) and over how many metres.
struct Bend {
  float turn = 0, length = 0;
  float radius() const { return length / turn; }
};

/// The bends of a road's centre line (samples a few metres apart): runs of samples turning the
/// same way, each turning at least 10 degrees.
std::vector<Bend> Bends(const std::vector<Vec3>& line) {
  constexpr float kPi = 3.14159265f;
  std::vector<Bend> out;
  Bend current;
  int side = 0;
  auto close = [&] {
    if (current.turn >= 10.0f * kPi / 180.0f) out.push_back(current);
    current = Bend{};
    side = 0;
  };
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const float a = std::atan2(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
    const float b = std::atan2(line[i + 1].x - line[i].x, line[i + 1].z - line[i].z);
    const float d = std::remainder(b - a, 2.0f * kPi);
    const int s = std::fabs(d) < 0.3f * kPi / 180.0f ? 0 : (d > 0 ? 1 : -1);
    if (s == 0 || (side != 0 && s != side)) close();
    if (s == 0) continue;
    side = s;
    current.turn += std::fabs(d);
    current.length += std::hypot(line[i + 1].x - line[i].x, line[i + 1].z - line[i].z);
  }
  close();
  return out;
}

float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// The stretch of the drawn road that a route runs along: the road line nearest its waypoints,
/// from the sample nearest its first waypoint to the one nearest its last (round a loop).
std::vector<Vec3> RoadUnder(const std::vector<Vec3>& route) {
  const auto* surface = FindAnyPath("/Scenery/Roads/RoadSurface");
  const auto* strip = surface ? surface->GetComponent<engine::RoadStrip>() : nullptr;
  if (!strip) return {};
  std::vector<int> starts = strip->starts;
  starts.push_back(static_cast<int>(strip->points.size()));
  std::vector<Vec3> best;
  float bestOff = 1e9f;
  for (std::size_t l = 0; l + 1 < starts.size(); ++l) {
    std::vector<Vec3> line(strip->points.begin() + starts[l], strip->points.begin() + starts[l + 1]);
    float off = 0;
    for (const Vec3& w : route) {
      float d = 1e9f;
      for (const Vec3& p : line) d = std::min(d, Flat(p, w));
      off = std::max(off, d);
    }
    if (off < bestOff) bestOff = off, best = std::move(line);
  }
  auto nearest = [&](Vec3 w) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < best.size(); ++i) if (Flat(best[i], w) < Flat(best[k], w)) k = i;
    return k;
  };
  const std::size_t from = nearest(route.front()), to = nearest(route.back());
  std::vector<Vec3> out;
  if (from < to) return {best.begin() + from, best.begin() + to + 1};
  out.assign(best.begin() + from, best.end());  // round the loop
  out.insert(out.end(), best.begin(), best.begin() + to + 1);
  return out;
}

class CourseShapeTest : public ::testing::TestWithParam<Run> {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    ASSERT_TRUE(files.LoadInto(GetParam().scene));
  }
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
};

// A race or a checkpoint run is no straight lane: at least four bends of different radii (to
// the nearest 5 m) and a climb of 5 m or more along its route.
TEST_P(CourseShapeTest, ARaceOrCheckpointRunHasBendsOfSeveralRadiiAndAClimb) {
  const std::string path = std::string(GetParam().root) + "/Course/Route";
  GameObject* route = FindAnyPath(path);
  ASSERT_NE(route, nullptr) << path;
  const auto* waypoints = route->GetComponent<platform::WaypointPath>();
  ASSERT_NE(waypoints, nullptr);
  std::vector<Vec3> line;
  for (std::size_t i = 0; i < waypoints->count(); ++i) line.push_back(waypoints->Position(i));
  const std::vector<Vec3> road = RoadUnder(line);
  ASSERT_GT(road.size(), 10u) << "the route runs along a drawn road";
  const std::vector<Bend> bends = Bends(road);
  std::set<int> radii;
  for (const Bend& b : bends) radii.insert(static_cast<int>(std::lround(b.radius() / 5.0f)));
  EXPECT_GE(bends.size(), 4u);
  EXPECT_GE(radii.size(), 4u) << "bends of different radii";
  const auto [low, high] = std::minmax_element(line.begin(), line.end(), [](Vec3 a, Vec3 b) { return a.y < b.y; });
  EXPECT_GE(high->y - low->y, 5.0f) << "a climb";
}

INSTANTIATE_TEST_SUITE_P(Runs, CourseShapeTest,
                         ::testing::Values(Run{"SnowEnvironment", "/Missions/Mission02"}, Run{"SnowEnvironment", "/Missions/Mission03"},
                                           Run{"SnowEnvironment", "/Missions/Mission05"},
                                           Run{"DesertEnvironment", "/Missions/Mission13"},
                                           Run{"DesertEnvironment", "/Missions/Mission14"}),
                         RunName);

}  // namespace
}  // namespace torvane::game
