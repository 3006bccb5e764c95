/*
 * Checks that props which stand still are merged into one mesh per patch of ground, and that the
 * rest are drawn as single instances. The tests go through SceneCollector with merging left at its
 * default. What was merged is read from the view's statics, and what was not from its batches, so
 * a prop should show up on one side or the other. Collecting again after a change shows which
 * patches are remade and which props are put out for good.
 */
#include "frontend/static_batches.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/world.h"
#include "frontend/scene_collector.h"

namespace torvane::frontend {
namespace {

using namespace torvane::engine;

class StaticBatchesTest : public ::testing::Test {
 protected:
  StaticBatchesTest() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(Tag::MainCamera);
    cam->transform().SetPosition({0, 2, -10});
    cam->AddComponent<Camera>();
  }
  // Sets the colour on the prop itself, so it comes from no material and a test can find the
  // prop's vertices by it.
  MeshPrimitive* Prop(Vec3 at, MeshPrimitive::Shape shape = MeshPrimitive::Shape::Box, Color color = {0.5f, 0.4f, 0.3f, 1}) {
    GameObject* o = GameObject::Create("prop");
    o->transform().SetPosition(at);
    auto* m = o->AddComponent<MeshPrimitive>();
    m->shape = shape;
    m->overrideColor = true;
    m->color = color;
    return m;
  }
  // Counts what is drawn singly. Merged props are not in here, so 0 means that everything was
  // merged.
  std::size_t Instances() const {
    std::size_t n = 0;
    for (const auto& b : view.batches) n += b.instances.size();
    return n;
  }
  std::size_t MergedTriangles() const {
    std::size_t n = 0;
    for (const auto& d : view.statics) n += d.mesh->indices.size() / 3;
    return n;
  }

  World world;
  SceneCollector collector;
  SceneView view;
};

TEST_F(StaticBatchesTest, PropsThatStandStillAreDrawnAsOneMeshPerPatchHoweverManyThereAre) {
  // A row of props within one patch, and the same row in the next patch along.
  for (int i = 0; i < 40; ++i) Prop({1.0f + static_cast<float>(i % 20) * 1.5f, 0.5f, 5.0f + (i < 20 ? 0.0f : 64.0f)});
  // The first Collect must merge already: the props need not stand still for a frame first. The
  // rows are at z = 5 and z = 69, which puts them in two patches.
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(Instances(), 0u) << "none drawn on its own";
  EXPECT_EQ(view.statics.size(), 2u);
  // A box has 12 triangles, so 480 shows that merging lost none and doubled none.
  EXPECT_EQ(MergedTriangles(), 40u * 12u);
  EXPECT_LT(view.statics[0].nearest, view.statics[1].nearest) << "front to back";

  // Ten times the props in the same patches: still two meshes.
  for (int i = 0; i < 360; ++i) Prop({1.0f + static_cast<float>(i % 40) * 0.5f, 0.5f + static_cast<float>(i / 40), i % 2 ? 5.0f : 69.0f});
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(view.statics.size(), 2u);
  EXPECT_EQ(MergedTriangles(), 400u * 12u);
}

TEST_F(StaticBatchesTest, TheMergedMeshKeepsEachPropsPlaceAndColour) {
  MeshPrimitive* red = Prop({2, 1, 6}, MeshPrimitive::Shape::Box, {1, 0, 0, 1});
  red->size = {2, 4, 2};
  // The footprint is 2 by 2, so the quarter turn leaves the width in x at 2. In height the box
  // runs from 1 - 2 = -1 to 1 + 2 = 3.
  red->transform().SetEulerAngles({0, 90, 0});
  MeshPrimitive* flipped = Prop({6, 1, 6}, MeshPrimitive::Shape::Box, {0, 0, 1, 1});
  // A negative scale on one axis mirrors the box and turns its winding round, which the merge has
  // to make up for.
  flipped->transform().SetLocalScale({-1, 1, 1});
  collector.Collect(world, 16.0f / 9, view);
  ASSERT_EQ(view.statics.size(), 1u);
  const RenderMesh& m = *view.statics[0].mesh;
  ASSERT_EQ(m.colors.size(), m.positions.size());
  // Starts inside out, so the first red vertex replaces both corners.
  Vec3 lo(1e9f), hi(-1e9f);
  for (std::size_t i = 0; i < m.positions.size(); ++i)
    if (m.colors[i] == Color{1, 0, 0, 1}) {
      lo = glm::min(lo, m.positions[i]);
      hi = glm::max(hi, m.positions[i]);
    }
  EXPECT_NEAR(lo.y, -1, 1e-4);
  EXPECT_NEAR(hi.y, 3, 1e-4);
  EXPECT_NEAR(hi.x - lo.x, 2, 1e-4);
  // Every triangle still faces out, the mirrored box's too: its normal agrees with its winding.
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // The cross product points to the side from which the corners run anticlockwise. A positive
    // dot product means the stored normal is on that side.
    EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[t]]), 0) << "triangle " << t / 3;
  }
}

TEST_F(StaticBatchesTest, APropThatMovesOrChangesColourLeavesItsPatchAndBodiesAreNeverMerged) {
  MeshPrimitive* still = Prop({1, 0.5f, 5});
  MeshPrimitive* mover = Prop({3, 0.5f, 5});
  MeshPrimitive* painted = Prop({5, 0.5f, 5});
  MeshPrimitive* glass = Prop({7, 0.5f, 5}, MeshPrimitive::Shape::Box, {1, 1, 1, 0.5f});
  MeshPrimitive* ground = Prop({0, 0, 5}, MeshPrimitive::Shape::Plane);
  ground->size = {50, 1, 50};
  PhysicsWorld::Install(world);
  MeshPrimitive* car = Prop({9, 0.5f, 5});
  car->gameObject()->AddComponent<Rigidbody>();
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(view.statics.size(), 1u);
  EXPECT_EQ(collector.statics().memberCount(), 3u) << "the see-through box, the ground and the body are drawn on their own";
  // The glass, the ground and the car. The other three are the members counted above.
  EXPECT_EQ(Instances(), 3u);

  mover->transform().SetPosition({3, 0.5f, 8});
  painted->color = {0, 1, 0, 1};
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(collector.statics().memberCount(), 1u);
  // The three from before plus the moved and the repainted prop.
  EXPECT_EQ(Instances(), 5u);
  EXPECT_EQ(MergedTriangles(), 12u) << "the patch is remade without them";
  bool moverAtNewPlace = false;
  for (const auto& b : view.batches)
    for (const auto& i : b.instances) moverAtNewPlace = moverAtNewPlace || (i.model[3].z == 8 && i.model[3].x == 3);
  EXPECT_TRUE(moverAtNewPlace);

  // Once moved, a prop stays out even when the lists change and everything is merged again.
  GameObject* added = GameObject::Create("late");
  added->AddComponent<MeshPrimitive>();
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_FALSE(collector.statics().Holds(mover));
  // Without this the check above would also pass if nothing had been merged at all.
  EXPECT_TRUE(collector.statics().Holds(still));
  (void)glass;
}

TEST_F(StaticBatchesTest, FarPatchesAreDrawnCoarserAndWithoutTheirSmallestParts) {
  for (int i = 0; i < 5; ++i) Prop({static_cast<float>(i) * 3, 1, 8}, MeshPrimitive::Shape::Sphere);
  MeshPrimitive* band = Prop({0, 3, 8});
  // Tiny next to the spheres, so it is the part expected to go at a distance.
  band->size = {0.2f, 0.1f, 0.2f};
  collector.Collect(world, 16.0f / 9, view);
  ASSERT_EQ(collector.statics().groups().size(), 1u);
  const auto& g = *collector.statics().groups()[0];
  for (int level = 1; level < StaticBatches::kLevels; ++level)
    EXPECT_LT(g.levels[level]->indices.size(), g.levels[level - 1]->indices.size());
  // The coarsest has the spheres' triangles only.
  EXPECT_EQ(g.levels[StaticBatches::kLevels - 1]->indices.size(),
            5 * PrimitiveMeshes::Build(MeshPrimitive::Shape::Sphere, StaticBatches::kLevels - 1).indices.size());
  // Takes a distance: near patches get level 0, the finest, and far ones the last.
  EXPECT_EQ(StaticBatches::LevelFor(5), 0);
  EXPECT_EQ(StaticBatches::LevelFor(500), StaticBatches::kLevels - 1);
}

}  // namespace
}  // namespace torvane::frontend
