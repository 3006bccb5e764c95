// The game's own scenes, stepped with the same inputs, end in the same world, bit for bit, and in
// the world recorded below: a change to physics, vehicles or scene data that moves anything shows
// here. When such a change is meant, the failure prints the new hash to put in the table.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <string>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::platform::testing {
namespace {

using engine::PlayerPrefs;
using engine::World;

struct Drive {
  const char* scene;
  int level;
  std::uint64_t golden;
};

constexpr int kSteps = 600;  // ten seconds of fixed steps

/// FNV-1a over the bits of every active object's pose, and every body's motion, in the order of
/// the objects' paths.
class WorldHash {
 public:
  void Add(const std::string& path, const engine::Transform& t, const engine::Rigidbody* body) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint32_t bits) {
      for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    auto vec = [&](engine::Vec3 v) {
      for (float f : {v.x, v.y, v.z}) mix(std::bit_cast<std::uint32_t>(f));
    };
    vec(t.position());
    const engine::Quat q = t.rotation();
    for (float f : {q.w, q.x, q.y, q.z}) mix(std::bit_cast<std::uint32_t>(f));
    if (body) {
      vec(body->velocity());
      vec(body->angularVelocity());
      ++bodies_moving_;
    }
    // Paths can repeat (pooled copies): each keeps its own slot in the order found.
    bodies_.emplace(path + "#" + std::to_string(seen_[path]++), h);
  }
  std::uint64_t Value() const {
    std::uint64_t h = 1469598103934665603ull;
    for (const auto& [path, body] : bodies_)
      for (int i = 0; i < 8; ++i) h = (h ^ ((body >> (8 * i)) & 0xff)) * 1099511628211ull;
    return h;
  }
  std::size_t objects() const { return bodies_.size(); }
  std::size_t bodies() const { return bodies_moving_; }

 private:
  std::map<std::string, std::uint64_t> bodies_;
  std::map<std::string, int> seen_;
  std::size_t bodies_moving_ = 0;
};

/// Enters the level as an established player from the level list and drives the player's car
/// with a fixed script of pedals and steering; the hash of every body at the end.
std::uint64_t DriveAndHash(const Drive& r, std::size_t& bodies, std::size_t& objects) {
  World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  engine::Log::SetEchoToStderr(false);
  engine::PhysicsWorld::Install(world);
  engine::NavMeshWorld::Install(world);
  world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
  world.SetSceneSource(files.Source());
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("freshinstall", 1);
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", r.level);
  PlayerPrefs::SetInt("PlayingPlayedLevel", r.level);
  PlayerPrefs::SetInt("CurrentSelectedLevel", r.level);
  PlayerPrefs::SetInt("FromMenu", 1);
  PlayerPrefs::SetInt("FreeMode", 0);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene(r.scene);
  world.RunFrame(World::kFixedDeltaTime);
  VehicleController* car = nullptr;
  for (VehicleController* v : engine::FindObjectsOfType<VehicleController>())
    if (v->playerInput && !v->GetComponent<VehicleAiDriver>()) car = v;
  if (!car) return 0;
  const engine::Vec3 start = car->transform().position();
  const struct {
    int step;
    VehicleInput in;
  } script[] = {{0, {1, 0, 0, 0, false}},      {150, {1, 0, 0.5f, 0, false}}, {260, {0.8f, 0, -0.4f, 1, false}},
                {380, {0, 1, 0, 0, false}},    {460, {0, 1, 0.6f, 0, true}},  {520, {1, 0, 0.2f, 0, false}}};
  std::size_t next = 0;
  for (int step = 0; step < kSteps; ++step) {
    if (next < std::size(script) && script[next].step == step) car->HoldInput(script[next++].in);
    car->controlEnabled = true;
    world.RunFrame(World::kFixedDeltaTime);
  }
  const engine::Vec3 d = car->transform().position() - start;
  if (d.x * d.x + d.z * d.z < 25) return 0;  // the drive has to go somewhere to prove anything
  WorldHash hash;
  world.ForEachObject([&](engine::GameObject& o) {
    if (o.activeInHierarchy()) hash.Add(o.Path(), o.transform(), o.GetComponent<engine::Rigidbody>());
    return true;
  });
  bodies = hash.bodies();
  objects = hash.objects();
  return hash.Value();
}

class WorldDeterminismTest : public ::testing::TestWithParam<Drive> {};

TEST_P(WorldDeterminismTest, TheSameDriveEndsInTheRecordedWorld) {
  const Drive& r = GetParam();
  std::size_t bodies = 0, objects = 0, againBodies = 0, againObjects = 0;
  const std::uint64_t first = DriveAndHash(r, bodies, objects);
  ASSERT_NE(first, 0u) << "no player's car in " << r.scene << ", or it did not move";
  ASSERT_GE(bodies, 1u);
  EXPECT_EQ(DriveAndHash(r, againBodies, againObjects), first) << "two runs of the same drive differ";
  EXPECT_EQ(againObjects, objects);
  EXPECT_EQ(first, r.golden) << r.scene << " level " << r.level << " after " << kSteps << " steps: hash 0x" << std::hex
                             << first << " over " << std::dec << objects << " objects, " << bodies << " of them bodies";
}

INSTANTIATE_TEST_SUITE_P(RealScenes, WorldDeterminismTest,
                         ::testing::Values(Drive{"SnowEnvironment", 0, 0x95411b29d9560d29ull},
                                           Drive{"ForestEnvironment", 9, 0xe05608b96587dfebull},
                                           Drive{"DesertEnvironment", 14, 0x8b4e207adf0eca0eull}),
                         [](const ::testing::TestParamInfo<Drive>& param) {
                           return std::string(param.param.scene) + "_level_" + std::to_string(param.param.level);
                         });

}  // namespace
}  // namespace torvane::platform::testing
