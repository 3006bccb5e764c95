#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/per_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

class NavMeshTest : public ::testing::Test {
 protected:
  World world;

  static BoxCollider* Block(const std::string& name, const Vec3& at, const Vec3& size, bool navigationStatic = true) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->navigationStatic = navigationStatic;
    return box;
  }
  /// A 40 m x 40 m floor whose top is at y = 0, with a 4 m crate, 2 m high, in its middle.
  static BoxCollider* FloorWithCrate(bool crateMarked = true) {
    Block("Floor", {0, -0.5f, 0}, {40, 1, 40});
    return Block("Crate", {0, 1, 0}, {4, 2, 4}, crateMarked);
  }
  /// True when a segment of the path crosses the crate's footprint.
  static bool CrossesCrate(const NavPath& path) {
    for (std::size_t i = 1; i < path.corners.size(); ++i)
      for (int k = 0; k <= 100; ++k) {
        const Vec3 p = glm::mix(path.corners[i - 1], path.corners[i], k / 100.0f);
        if (std::abs(p.x) < 2 && std::abs(p.z) < 2) return true;
      }
    return false;
  }
};

TEST_F(NavMeshTest, PathOnAFlatFloorGoesAroundABoxObstacle) {
  FloorWithCrate();
  NavPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(path.corners.front().x, -10, 0.1f);
  EXPECT_NEAR(path.corners.back().x, 10, 0.1f);
  EXPECT_NEAR(path.corners.back().z, 0, 0.1f);
  bool offTheLine = false;
  for (const Vec3& c : path.corners) {
    offTheLine |= std::abs(c.z) > 2;
    EXPECT_NEAR(c.y, 0, 0.3f);  // on the floor, not on the crate
  }
  EXPECT_TRUE(offTheLine);
  EXPECT_FALSE(CrossesCrate(path));
  EXPECT_GT(path.Length(), 20.2f);
}

TEST_F(NavMeshTest, EndsOffTheMeshGiveNoPathAndUnreachableOnesAPartialOne) {
  FloorWithCrate();
  struct Case {
    const char* name;
    Vec3 start, end;
  };
  const Case offMesh[] = {
      {"destination far beyond the floor", {-10, 0, 0}, {0, 0, 300}},
      {"start far beyond the floor", {0, 0, -300}, {10, 0, 0}},
      {"destination high above the floor", {-10, 0, 0}, {10, 12, 0}},
  };
  for (const Case& c : offMesh) {
    SCOPED_TRACE(c.name);
    NavPath path;
    path.corners.push_back({1, 2, 3});  // a stale result must not survive
    EXPECT_FALSE(NavMesh::CalculatePath(c.start, c.end, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
  }

  // the crate's top is walkable but out of reach: the path stops beside the crate
  NavPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {0, 2, 0}, path));
  EXPECT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  const Vec3 last = path.corners.back();
  EXPECT_NEAR(last.y, 0, 0.3f);
  EXPECT_LT(std::max(std::abs(last.x), std::abs(last.z)), 3.0f);
  EXPECT_GT(std::max(std::abs(last.x), std::abs(last.z)), 2.0f);

  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({8, 1, 8}, 2, hit));
  EXPECT_NEAR(hit.position.y, 0, 0.3f);
  EXPECT_NEAR(hit.distance, 1, 0.3f);
  EXPECT_FALSE(NavMesh::SamplePosition({8, 5, 8}, 2, hit));
}

TEST_F(NavMeshTest, EachSceneGetsItsOwnMeshFromItsMarkedStaticGeometry) {
  world.SetSceneSource([](const std::string& name) -> SceneCreator {
    return [name] {
      BoxCollider* crate = FloorWithCrate(name != "Unmarked");
      if (name == "Moving") crate->gameObject()->AddComponent<Rigidbody>();
    };
  });
  struct Case {
    const char* scene;
    bool detour;
  };
  // the obstacle counts only when it is marked and static
  const Case cases[] = {{"Marked", true}, {"Unmarked", false}, {"Moving", false}, {"Marked", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    world.LoadScene(c.scene);
    world.RunFrame(1.0 / 60);
    NavPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    EXPECT_EQ(CrossesCrate(path), !c.detour);
    EXPECT_EQ(path.corners.size() > 2, c.detour);
  }

  // marked later in the same scene, the crate counts once the mesh is rebuilt
  world.LoadScene("Unmarked");
  world.RunFrame(1.0 / 60);
  NavPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
  GameObject::Find("Crate")->GetComponent<BoxCollider>()->navigationStatic = true;
  ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
  EXPECT_TRUE(CrossesCrate(path));  // cached until asked
  ASSERT_TRUE(NavMesh::Build());
  ASSERT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
  EXPECT_FALSE(CrossesCrate(path));
}

// Installed in the world, the navigation builds each scene's mesh while it loads, so that the first
// path query finds it ready; a scene with nothing marked is left to its first query, as before.
TEST_F(NavMeshTest, AnInstalledNavigationBuildsTheMeshWhileTheSceneLoads) {
  NavMeshWorld::Install(world);
  world.SetSceneSource([](const std::string& name) -> SceneCreator {
    if (name == "Menu") return [] { Block("Backdrop", {0, 0, 0}, {4, 4, 4}, false); };
    return [] { FloorWithCrate(); };
  });
  bool builtAtLoad = false;
  world.OnSceneLoaded([&](const std::string&) { builtAtLoad = NavMesh::IsBuilt(); });
  for (const char* scene : {"Course", "Menu", "Course"}) {
    SCOPED_TRACE(scene);
    const bool marked = std::string(scene) != "Menu";
    world.LoadScene(scene);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(builtAtLoad, marked);
    Log::Clear();
    NavPath path;
    EXPECT_EQ(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path), marked);
    EXPECT_EQ(Log::Contains("no navigation-static boxes or meshes"), !marked) << "the first query says why it found nothing";
  }
}

// Geometry or settings no mesh can hold are refused with the reason, before any count overflows.
TEST_F(NavMeshTest, GeometryAndSettingsBeyondWhatAMeshHoldsAreRefusedWithTheReason) {
  struct Case {
    const char* name;
    Vec3 size;
    NavMeshSettings settings;
    const char* message;
  };
  NavMeshSettings tinyCells;
  tinyCells.cellSize = 1e-7f;
  NavMeshSettings tinyHeight;
  tinyHeight.cellHeight = 1e-9f;
  NavMeshSettings nanSlope;
  nanSlope.agentMaxSlope = std::nanf("");
  NavMeshSettings hugeTiles;
  hugeTiles.tileSize = 1 << 30;
  const Case cases[] = {
      {"a floor of 10^7 m", {1e7f, 1, 1e7f}, {}, "more than the 16384 tiles"},
      {"a floor of 10^9 m", {1e9f, 1, 1e9f}, {}, "more than the 16384 tiles"},
      {"a wall of 10^9 m", {4, 1e9f, 4}, {}, "cells high"},
      {"a floor of 10^38 m", {1e38f, 1, 1e38f}, {}, "more than the 16384 tiles"},
      {"an endless floor", {std::numeric_limits<float>::infinity(), 1, 4}, {}, "not finite"},
      {"cells of 0.1 um", {40, 1, 40}, tinyCells, "settings out of range"},
      {"cells 1 nm high", {40, 1, 40}, tinyHeight, "settings out of range"},
      {"a slope that is no number", {40, 1, 40}, nanSlope, "settings out of range"},
      {"tiles of 2^30 cells", {40, 1, 40}, hugeTiles, "settings out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.DestroyEverything();
    Block("Floor", {0, -0.5f, 0}, c.size);
    Log::Clear();
    EXPECT_FALSE(NavMesh::Build(c.settings));
    EXPECT_TRUE(Log::Contains(c.message));
    NavPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
  }
}

// A mesh built once is kept by its geometry: another world with the same scene loads it instead of
// building it, with the same paths; other geometry builds its own; a damaged file is built again.
TEST_F(NavMeshTest, BuiltMeshesAreCachedByTheirGeometryAndADamagedCacheIsRebuilt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("torvane-navcache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::filesystem::remove_all(dir);
  auto pathIn = [&](World& w, Vec3 crateAt, bool& fromCache) {
    NavMeshWorld& nav = *PerWorld<NavMeshWorld>::Find(w);
    nav.SetCacheFolder(dir);
    Block("Floor", {0, -0.5f, 0}, {40, 1, 40});
    Block("Crate", crateAt, {4, 2, 4});
    NavPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-10, 0, 0}, {10, 0, 0}, path));
    fromCache = nav.lastFromCache();
    return path.corners;
  };
  bool fromCache = true;
  const std::vector<Vec3> built = pathIn(world, {0, 1, 0}, fromCache);
  EXPECT_FALSE(fromCache);
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  {
    World again;
    EXPECT_EQ(pathIn(again, {0, 1, 0}, fromCache), built);
    EXPECT_TRUE(fromCache) << "the same geometry was built again";
  }
  {
    World moved;
    pathIn(moved, {3, 1, 0}, fromCache);
    EXPECT_FALSE(fromCache) << "other geometry took the first scene's mesh";
  }
  for (const std::string& damage : {std::string("TVNM"), std::string(4096, '\x5a')}) {
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << damage;
    World damaged;
    EXPECT_EQ(pathIn(damaged, {0, 1, 0}, fromCache), built);
    EXPECT_FALSE(fromCache);
    World repaired;
    EXPECT_EQ(pathIn(repaired, {0, 1, 0}, fromCache), built);
    EXPECT_TRUE(fromCache) << "the damaged file was not replaced by a whole one";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace torvane::engine
