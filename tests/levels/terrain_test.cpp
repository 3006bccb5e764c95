// Terrain: the heights a scene gives are the ground that Bullet collides with, that the
// navigation mesh is built on and that the front end draws, and a broken grid stays harmless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/terrain.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

/// An 80 m square at (10, 0, -5) over a 9 x 9 grid: flat at 0 but for a 6 m hill in its middle
/// and a ramp up to 4 m along its +x edge.
Terrain* Hill() {
  GameObject* o = GameObject::Create("Ground");
  o->transform().SetPosition({10, 0, -5});
  auto* t = o->AddComponent<Terrain>();
  t->size = {80, 0, 80};
  t->samples = 9;
  for (int iz = 0; iz < 9; ++iz)
    for (int ix = 0; ix < 9; ++ix) {
      float h = (ix == 4 && iz == 4) ? 6.0f : 0.0f;
      if (ix >= 7) h += 2.0f * static_cast<float>(ix - 6);
      t->heights.push_back(h);
    }
  o->AddComponent<MeshCollider>()->navigationStatic = true;
  t->Rebuild();
  return t;
}

class TerrainTest : public ::testing::Test {
 protected:
  TerrainTest() {
    Log::SetEchoToStderr(false);
    PhysicsWorld::Install(world);
    NavMeshWorld::Install(world);
  }
  World world;
};

// Rays fall on the triangles exactly where HeightAt says, on the hill's flanks and between samples.
TEST_F(TerrainTest, RaysMeetTheGroundWhereItsHeightsSay) {
  Terrain* t = Hill();
  world.RunFrame(World::kFixedDeltaTime);
  struct Probe {
    float x, z;
  };
  for (const Probe p : {Probe{0, 0}, Probe{3, 2}, Probe{-4, 7}, Probe{8.5f, -1}, Probe{-30, 25}, Probe{33, 10}, Probe{38, -36}}) {
    const Vec3 at = Vec3(10 + p.x, 50, -5 + p.z);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at, {0, -1, 0}, 100, Physics::kAllLayers, hit)) << p.x << ", " << p.z;
    EXPECT_NEAR(hit.point.y, t->HeightAt(p.x, p.z), 0.01f) << p.x << ", " << p.z;
  }
  EXPECT_NEAR(t->HeightAt(0, 0), 6.0f, 1e-4f) << "the hill's top";
  EXPECT_NEAR(t->HeightAt(40, 0), 4.0f, 1e-4f) << "the ramp's top";
  EXPECT_NEAR(t->HeightAt(100, 0), 4.0f, 1e-4f) << "beyond the edge: the edge's height";
  EXPECT_NEAR(t->HeightAt(5, 0), 3.0f, 1e-4f) << "half way down the hill";
}

// The navigation mesh lies on the terrain: a sampled point on the ramp has the ramp's height.
TEST_F(TerrainTest, TheNavigationMeshIsBuiltOnTheTerrain) {
  Terrain* t = Hill();
  world.RunFrame(World::kFixedDeltaTime);
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({10 + 36, 10, -5 + 20}, 20, hit));
  EXPECT_NEAR(hit.position.y, t->HeightAt(36, 20), 0.6f);
  NavPath path;
  ASSERT_TRUE(NavMesh::CalculatePath({10 - 30, 0, -5 - 30}, {10 + 34, t->HeightAt(34, 30), -5 + 30}, path));
  EXPECT_EQ(path.status, NavPathStatus::Complete);
}

// A navigation area keeps the navigation mesh to its part of the terrain; the collider keeps all.
TEST_F(TerrainTest, TheNavigationMeshKeepsToTheNavigationArea) {
  Terrain* t = Hill();
  t->navigationMin = {-40, 0, -40};
  t->navigationMax = {0, 0, 40};
  t->Rebuild();
  world.RunFrame(World::kFixedDeltaTime);
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition({10 - 20, 0, -5}, 2, hit)) << "inside the area";
  EXPECT_FALSE(NavMesh::SamplePosition({10 + 30, t->HeightAt(30, 0), -5}, 2, hit)) << "beyond it";
  RaycastHit ray;
  EXPECT_TRUE(Physics::Raycast({10 + 30, 50, -5}, {0, -1, 0}, 100, Physics::kAllLayers, ray)) << "the ground is there";
}

// The front end's mesh has a vertex per sample at its height and two triangles per cell.
TEST_F(TerrainTest, TheDrawnMeshIsTheGrid) {
  Terrain* t = Hill();
  world.RunFrame(World::kFixedDeltaTime);
  const RenderMesh* mesh = t->renderMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->positions.size(), 81u);
  EXPECT_EQ(mesh->indices.size(), 8u * 8u * 6u);
  EXPECT_EQ(mesh->normals.size(), mesh->positions.size());
  EXPECT_FLOAT_EQ(mesh->positions[4 * 9 + 4].y, 6.0f);
  for (const Vec3& n : mesh->normals) EXPECT_GT(n.y, 0.0f) << "normals face up";
}

// A grid that does not match its sample count is reported, collides with nothing and draws nothing.
TEST_F(TerrainTest, ABrokenGridIsReportedAndLeftEmpty) {
  struct Broken {
    const char* what;
    int samples;
    std::size_t heights;
    float nan;
  };
  for (const Broken& b : {Broken{"too few heights", 9, 80, 0}, Broken{"one sample per side", 1, 1, 0},
                          Broken{"a height that is not a number", 3, 9, NAN}}) {
    SCOPED_TRACE(b.what);
    GameObject* o = GameObject::Create(std::string("Broken ") + b.what);
    auto* t = o->AddComponent<Terrain>();
    t->samples = b.samples;
    t->heights.assign(b.heights, 1.0f);
    if (std::isnan(b.nan)) t->heights[0] = b.nan;
    t->Rebuild();
    world.RunFrame(World::kFixedDeltaTime);
    EXPECT_FALSE(t->Valid());
    EXPECT_EQ(t->renderMesh(), nullptr);
    EXPECT_EQ(t->HeightAt(0, 0), 0.0f);
    EXPECT_EQ(o->GetComponent<MeshCollider>(), nullptr) << "no collider is made for it";
  }
}

// A road strip draws each polyline as a band of its own width, flat across and following the
// points' heights; dashes are pieces of `dash` metres every `dash + gap`, and it collides with nothing.
TEST_F(TerrainTest, ARoadStripDrawsEachLineAsABandAndDashesInPieces) {
  GameObject* o = GameObject::Create("Roads");
  auto* strip = o->AddComponent<RoadStrip>();
  // a 30 m line north climbing 3 m, then a 12 m line east at 1 m, with their own widths
  strip->points = {{0, 0, 0}, {0, 1.5f, 15}, {0, 3, 30}, {10, 1, 0}, {22, 1, 0}};
  strip->starts = {0, 3};
  strip->widths = {8, 2};
  strip->Rebuild();
  world.RunFrame(World::kFixedDeltaTime);
  const RenderMesh* mesh = strip->renderMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->indices.size(), (2u + 1u) * 6u) << "a quad per piece between points";
  float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (std::size_t i = 0; i < 8; ++i) {  // the first line's vertices
    minX = std::min(minX, mesh->positions[i].x);
    maxX = std::max(maxX, mesh->positions[i].x);
    maxY = std::max(maxY, mesh->positions[i].y);
  }
  EXPECT_FLOAT_EQ(minX, -4.0f);
  EXPECT_FLOAT_EQ(maxX, 4.0f);
  EXPECT_FLOAT_EQ(maxY, 3.0f) << "the band climbs with its points";
  EXPECT_FLOAT_EQ(std::fabs(mesh->positions[8].z), 1.0f) << "the second line is its own width across";
  EXPECT_EQ(o->GetComponent<MeshCollider>(), nullptr);

  // 30 m of 3 m dashes 6 m apart: pieces at 0, 9, 18 and 27 m
  strip->starts.clear();
  strip->points = {{0, 0, 0}, {0, 0, 30}};
  strip->dash = 3;
  strip->gap = 6;
  strip->Rebuild();
  ASSERT_NE(strip->renderMesh(), nullptr);
  EXPECT_EQ(strip->renderMesh()->indices.size(), 4u * 6u);
  EXPECT_FLOAT_EQ(strip->renderMesh()->positions[4 * 3].z, 27.0f) << "the last dash starts at 27 m";

  // a point that is not a number draws nothing
  strip->points[1].y = NAN;
  strip->Rebuild();
  EXPECT_EQ(strip->renderMesh(), nullptr);
}

}  // namespace
}  // namespace torvane::engine
