// The level files (assets/levels/*.json) and the scenes generated from them agree: every gate,
// target, respawn point and start of the data stands where the scene puts it. A scene edited by
// hand, or a level file changed without running the generator, fails here with the object's path.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using Json = nlohmann::json;

constexpr float kRestHeight = 0.9f;  // a vehicle's origin above the ground at rest
constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x, z;
};

/// The point `distance` metres along a polyline, the way the generator measures it.
Point Along(const std::vector<Point>& course, double distance) {
  double left = distance;
  for (std::size_t i = 0; i + 1 < course.size(); ++i) {
    const Point a = course[i], b = course[i + 1];
    const double length = std::hypot(b.x - a.x, b.z - a.z);
    if (left <= length || i + 2 == course.size()) {
      const double t = length > 0 ? std::min(1.0, left / length) : 0.0;
      return {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
    }
    left -= length;
  }
  return course.back();
}

double Length(const std::vector<Point>& course) {
  double total = 0;
  for (std::size_t i = 0; i + 1 < course.size(); ++i)
    total += std::hypot(course[i + 1].x - course[i].x, course[i + 1].z - course[i].z);
  return total;
}

Point ToPoint(const Json& p) { return {p.at(0).get<double>(), p.at(1).get<double>()}; }

/// One thing of the data with the scene path it must have and where it must stand.
struct Placed {
  std::string path;
  Point at;
};

/// Reads a level file and lists every placement it makes, in the scene's frame.
class LevelFile {
 public:
  explicit LevelFile(const std::string& name) {
    std::ifstream in(std::string(TORVANE_SOURCE_ASSETS) + "/levels/" + name);
    data_ = Json::parse(in);
  }
  std::string scene() const { return data_.at("scene").get<std::string>(); }

  std::vector<Placed> Placements() const {
    std::vector<Placed> out;
    const bool free = scene() == "FreeWorld";
    for (const Json& m : data_.at("missions")) {
      const std::string root =
          free ? fmt::format("/Missions/FreeMission{:02d}", m.at("id").get<int>())
               : fmt::format("/Missions/Mission{:02d}", m.at("index").get<int>());
      const Point start = ToPoint(m.at("start").at("point"));
      const double heading = m.at("start").value("heading", 0.0) * kPi / 180.0;
      std::vector<Point> course;
      for (const Json& p : m.at("course")) course.push_back(ToPoint(p));
      auto world = [&](Point local) {
        return Point{start.x + local.x * std::cos(heading) + local.z * std::sin(heading),
                     start.z - local.x * std::sin(heading) + local.z * std::cos(heading)};
      };
      auto on_course = [&](const Json& spec) {
        if (spec.contains("point")) return ToPoint(spec.at("point"));
        const Json& at = spec.at("at");
        return Along(course, at.is_string() ? Length(course) : at.get<double>());
      };
      if (!free) out.push_back({fmt::format("/StartPoints/Start{:02d}", m.at("index").get<int>()), start});
      for (const Json& g : m.value("gates", Json::array())) out.push_back({root + "/Course/" + g.at("name").get<std::string>(), world(on_course(g))});
      for (const Json& o : m.value("obstacles", Json::array())) {
        const Point p = on_course(o);
        out.push_back({root + "/Targets/" + o.at("name").get<std::string>(), world({p.x + o.value("side", 0.0), p.z})});
      }
      for (const Json& o : m.value("props", Json::array())) {
        const Point p = on_course(o);
        const Json offset = o.value("offset", Json::array({0, 0}));
        out.push_back({root + "/Targets/" + o.at("name").get<std::string>(),
                       world({p.x + offset.at(0).get<double>(), p.z + offset.at(1).get<double>()})});
      }
      int box = 0;
      for (const Json& b : m.value("boxes", Json::array()))
        out.push_back({fmt::format("{}/Targets/Box{}", root, ++box), world(Along(course, b.get<double>()))});
      int turnstile = 0;
      for (const Json& t : m.value("turnstiles", Json::array()))
        out.push_back({fmt::format("{}/Targets/Turnstile{}", root, turnstile++), world(on_course(t))});
      for (const Json& r : m.value("opponents", Json::array()))
        out.push_back({root + "/Opponents/" + r.at("name").get<std::string>(), world(ToPoint(r.at("start")))});
      if (m.contains("runaway"))
        out.push_back({root + "/Opponents/Runaway", world(Along(course, m.at("runaway").at("ahead").get<double>()))});
      if (m.contains("police")) out.push_back({root + "/Opponents/PoliceHome", world(ToPoint(m.at("police").at("start")))});
      if (free) out.push_back({fmt::format("/Pickups/Picker{}", m.at("id").get<int>()), ToPoint(m.at("picker"))});
      respawns_.push_back({root, {}});
      for (const Json& d : m.value("respawns", Json::array())) respawns_.back().second.push_back(world(Along(course, d.get<double>())));
    }
    return out;
  }

  /// Per mission root, where its respawn points stand, in order.
  const std::vector<std::pair<std::string, std::vector<Point>>>& respawns() const { return respawns_; }

 private:
  Json data_;
  mutable std::vector<std::pair<std::string, std::vector<Point>>> respawns_;
};

GameObject* AtPath(const std::string& path) {
  GameObject* found = nullptr;
  engine::World::Current().ForEachObject([&](GameObject& o) {
    if (o.Path() == path) found = &o;
    return found == nullptr;
  });
  return found;
}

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
  const auto placements = level.Placements();
  ASSERT_FALSE(placements.empty());
  for (const Placed& p : placements) {
    GameObject* o = AtPath(p.path);
    ASSERT_NE(o, nullptr) << p.path << " is in the scene";
    const Vec3 at = o->transform().position();
    EXPECT_NEAR(at.x, p.at.x, 0.05) << p.path;
    EXPECT_NEAR(at.z, p.at.z, 0.05) << p.path;
  }
}

TEST_P(LevelDataTest, EveryRespawnPointOfTheDataIsInItsMissionInOrder) {
  const auto placements = level.Placements();  // fills the respawn lists
  for (const auto& [root, points] : level.respawns()) {
    GameObject* holder = AtPath(root + "/Respawn");
    ASSERT_NE(holder, nullptr) << root;
    ASSERT_EQ(holder->transform().childCount(), points.size()) << root;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const Vec3 at = holder->transform().GetChild(i)->position();
      EXPECT_NEAR(at.x, points[i].x, 0.05) << root << " respawn " << i;
      EXPECT_NEAR(at.z, points[i].z, 0.05) << root << " respawn " << i;
      EXPECT_NEAR(at.y, kRestHeight, 0.05) << root << " respawn " << i << " at rest height";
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
