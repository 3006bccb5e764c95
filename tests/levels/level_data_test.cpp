// The level files (assets/levels/*.json) and the scenes generated from them agree: every gate,
// target, respawn point and start of the data stands where the scene puts it, measured along the
// roads the scenery draws. A scene edited by
// hand, or a level file changed without running the generator, fails here with the object's path.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/physics/terrain.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using Json = nlohmann::json;
using real_scenes::FindAnyPath;
using real_scenes::GroundAt;

constexpr float kRestHeight = 0.9f;  // a vehicle's origin above the ground at rest
constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x, z;
};

/// A road's centre line as the scenery draws it, measured along its polyline (metres as seen
/// from above); a loop's polyline ends where it began.
struct Road {
  std::vector<Point> points;
  std::vector<double> walked;
  bool loop = false;
  double length() const { return walked.back(); }

  /// The point `d` metres along the road (a loop wraps; an open road runs on straight past its
  /// ends) and the heading there (radians about y, 0 along +z).
  std::pair<Point, double> At(double d) const {
    if (loop) d = std::fmod(std::fmod(d, length()) + length(), length());
    std::size_t i = 0;
    while (i + 2 < points.size() && walked[i + 1] < d) ++i;
    const Point a = points[i], b = points[i + 1];
    const double span = walked[i + 1] - walked[i];
    const double t = span > 0 ? (d - walked[i]) / span : 0.0;
    return {{a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t}, std::atan2(b.x - a.x, b.z - a.z)};
  }
};

/// A mission's course: one leg along a road from `from` to `to` metres (backwards when below).
struct Course {
  const Road* road;
  double from, to;
  double length() const { return std::fabs(to - from); }
  /// The point `d` metres along the course and `side` metres right of it, `ahead` further on.
  Point At(double d, double side = 0, double ahead = 0) const {
    const double sign = to >= from ? 1.0 : -1.0;
    auto [p, heading] = road->At(from + sign * d);
    if (sign < 0) heading += kPi;
    return {p.x + side * std::cos(heading) + ahead * std::sin(heading),
            p.z - side * std::sin(heading) + ahead * std::cos(heading)};
  }
  double Heading(double d) const {
    const double sign = to >= from ? 1.0 : -1.0;
    return road->At(from + sign * d).second + (sign < 0 ? kPi : 0.0);
  }
};

Point ToPoint(const Json& p) { return {p.at(0).get<double>(), p.at(1).get<double>()}; }

/// One thing of the data with the scene path it must have and where it must stand.
struct Placed {
  std::string path;
  Point at;
};

/// The scenery prefab that draws a scene's roads.
std::string SceneryOf(const std::string& scene) {
  if (scene == "SnowEnvironment") return "scenery_snow";
  if (scene == "ForestEnvironment") return "scenery_forest";
  if (scene == "DesertEnvironment") return "scenery_desert";
  return "scenery_town";
}

const Json* Child(const Json& o, const std::string& name) {
  const auto children = o.find("children");
  if (children == o.end()) return nullptr;
  for (const Json& c : *children)
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

/// Reads a level file and lists every placement it makes, in the scene's frame.
class LevelFile {
 public:
  explicit LevelFile(const std::string& name) {
    std::ifstream in(std::string(TORVANE_SOURCE_ASSETS) + "/levels/" + name);
    data_ = Json::parse(in);
    // The roads' centre lines: the drawn road surface, one line per road of the file in its order.
    std::ifstream prefab(std::string(TORVANE_SOURCE_ASSETS) + "/prefabs/" + SceneryOf(scene()) + ".prefab.json");
    const Json scenery = Json::parse(prefab);
    const Json* roads = Child(scenery.at("root"), "Roads");
    const Json* surface = roads ? Child(*roads, "RoadSurface") : nullptr;
    if (!surface) return;
    const Json& fields = surface->at("components").at(0).at("fields");
    std::vector<int> starts = fields.at("starts").get<std::vector<int>>();
    const Json& points = fields.at("points");
    starts.push_back(static_cast<int>(points.size()));
    const Json& specs = data_.at("roads");
    for (std::size_t i = 0; i + 1 < starts.size() && i < specs.size(); ++i) {
      Road r;
      r.loop = specs[i].value("loop", false);
      for (int k = starts[i]; k < starts[i + 1]; ++k)
        r.points.push_back({points[k].at(0).get<double>(), points[k].at(2).get<double>()});
      r.walked.push_back(0);
      for (std::size_t k = 1; k < r.points.size(); ++k)
        r.walked.push_back(r.walked.back() + std::hypot(r.points[k].x - r.points[k - 1].x, r.points[k].z - r.points[k - 1].z));
      roads_[specs[i].at("name").get<std::string>()] = std::move(r);
    }
  }
  std::string scene() const { return data_.at("scene").get<std::string>(); }
  bool HasRoads() const { return !roads_.empty(); }

  std::vector<Placed> Placements() const {
    std::vector<Placed> out;
    const bool free = scene() == "FreeWorld";
    for (const Json& m : data_.at("missions")) {
      const std::string root =
          free ? fmt::format("/Missions/FreeMission{:02d}", m.at("id").get<int>())
               : fmt::format("/Missions/Mission{:02d}", m.at("index").get<int>());
      const Json& leg = m.at("course");
      const Road& road = roads_.at(leg.at("road").get<std::string>());
      const Json& to = leg.at("to");
      const Course course{&road, leg.value("from", 0.0), to.is_string() ? road.length() : to.get<double>()};
      const Point start = course.At(0);
      const double heading = course.Heading(0);
      // A point of the root's frame (x across, z along at the start) in the scene's.
      auto world = [&](Point local) {
        return Point{start.x + local.x * std::cos(heading) + local.z * std::sin(heading),
                     start.z - local.x * std::sin(heading) + local.z * std::cos(heading)};
      };
      auto at = [&](const Json& spec) {
        const Json& a = spec.at("at");
        return a.is_string() ? course.length() : a.get<double>();
      };
      if (!free) out.push_back({fmt::format("/StartPoints/Start{:02d}", m.at("index").get<int>()), start});
      out.push_back({root, start});
      for (const Json& g : m.value("gates", Json::array()))
        out.push_back({root + "/Course/" + g.at("name").get<std::string>(), course.At(at(g))});
      for (const Json& o : m.value("obstacles", Json::array()))
        out.push_back({root + "/Targets/" + o.at("name").get<std::string>(), course.At(at(o), o.value("side", 0.0))});
      for (const Json& o : m.value("props", Json::array())) {
        const Json offset = o.value("offset", Json::array({0, 0}));
        out.push_back({root + "/Targets/" + o.at("name").get<std::string>(),
                       course.At(at(o), offset.at(0).get<double>(), offset.at(1).get<double>())});
      }
      int box = 0;
      for (const Json& b : m.value("boxes", Json::array()))
        out.push_back({fmt::format("{}/Targets/Box{}", root, ++box), course.At(b.get<double>())});
      int turnstile = 0;
      for (const Json& t : m.value("turnstiles", Json::array()))
        out.push_back({fmt::format("{}/Targets/Turnstile{}", root, turnstile++), course.At(at(t))});
      for (const Json& r : m.value("opponents", Json::array()))
        out.push_back({root + "/Opponents/" + r.at("name").get<std::string>(), world(ToPoint(r.at("start")))});
      if (m.contains("runaway"))
        out.push_back({root + "/Opponents/Runaway", course.At(m.at("runaway").at("ahead").get<double>())});
      if (m.contains("police"))
        out.push_back({root + "/Opponents/PoliceHome", course.At(-m.at("police").at("behind").get<double>())});
      if (free)
        out.push_back({fmt::format("/Pickups/Picker{}", m.at("id").get<int>()), course.At(-m.at("picker").get<double>())});
      respawns_.push_back({root, {}});
      for (const Json& d : m.value("respawns", Json::array())) respawns_.back().second.push_back(course.At(d.get<double>()));
    }
    return out;
  }

  /// Per mission root, where its respawn points stand, in order.
  const std::vector<std::pair<std::string, std::vector<Point>>>& respawns() const { return respawns_; }

 private:
  Json data_;
  std::map<std::string, Road> roads_;
  mutable std::vector<std::pair<std::string, std::vector<Point>>> respawns_;
};

class LevelDataTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    ASSERT_TRUE(files.LoadInto(level.scene()));
  }
  LevelFile level{GetParam()};
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
};

TEST_P(LevelDataTest, EveryGateAndTargetOfTheDataIsWhereTheScenePutsIt) {
  ASSERT_TRUE(level.HasRoads()) << "the scenery draws the level's roads";
  const auto placements = level.Placements();
  ASSERT_FALSE(placements.empty());
  for (const Placed& p : placements) {
    GameObject* o = FindAnyPath(p.path);
    ASSERT_NE(o, nullptr) << p.path << " is in the scene";
    const Vec3 at = o->transform().position();
    EXPECT_NEAR(at.x, p.at.x, 0.05) << p.path;
    EXPECT_NEAR(at.z, p.at.z, 0.05) << p.path;
  }
}

TEST_P(LevelDataTest, EveryRespawnPointOfTheDataIsInItsMissionInOrder) {
  const auto placements = level.Placements();  // fills the respawn lists
  for (const auto& [root, points] : level.respawns()) {
    GameObject* holder = FindAnyPath(root + "/Respawn");
    ASSERT_NE(holder, nullptr) << root;
    ASSERT_EQ(holder->transform().childCount(), points.size()) << root;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Vec3 at = holder->transform().GetChild(i)->position();
      EXPECT_NEAR(at.x, points[i].x, 0.05) << root << " respawn " << i;
      EXPECT_NEAR(at.z, points[i].z, 0.05) << root << " respawn " << i;
      EXPECT_NEAR(at.y - GroundAt(at), kRestHeight, 0.05) << root << " respawn " << i << " at rest height";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(LevelFiles, LevelDataTest,
                         ::testing::Values("snow.json", "forest.json", "desert.json", "free.json"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string name = p.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace torvane::game
