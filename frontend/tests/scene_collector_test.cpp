/*
 * Builds small scenes of meshes, cameras, lights, bodies and lines, runs SceneCollector over them
 * and inspects the SceneView it fills. The collector picks a camera, culls meshes against its
 * view, groups the rest into batches of instances, and adds light, fog, shadows and line
 * triangles. The fixture keeps one view for a whole test, so repeated Collect calls also show that
 * results of the previous frame are replaced and do not pile up.
 */
#include "frontend/scene_collector.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/render_settings.h"
#include "engine/scene/world.h"

namespace torvane::frontend {
namespace {

using namespace torvane::engine;

class SceneCollectorTest : public ::testing::Test {
 protected:
  GameObject* Mesh(const char* name, Vec3 at, MeshPrimitive::Shape shape = MeshPrimitive::Shape::Box) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<MeshPrimitive>()->shape = shape;
    return o;
  }
  // The main flag only sets the tag; it matters to the collector when depths are equal.
  Camera* MakeCamera(const char* name, Vec3 at, float depth, bool main) {
    GameObject* o = GameObject::Create(name);
    if (main) o->SetTag(Tag::MainCamera);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  // Sums over the batches because one shape may be spread across several, for instance opaque and
  // transparent ones.
  std::size_t Drawn(MeshPrimitive::Shape shape) const {
    std::size_t n = 0;
    for (const auto& b : view.batches)
      if (b.shape == shape) n += b.instances.size();
    return n;
  }

  World world;
  SceneCollector collector;
  SceneView view;
};

TEST_F(SceneCollectorTest, OnlyMeshesInsideTheViewAreDrawnAndEachShapeIsOneBatch) {
  MakeCamera("Main Camera", {0, 1, 0}, 0, true);  // looks along +z
  Mesh("ahead", {0, 1, 20});
  Mesh("ahead too", {3, 1, 30});
  Mesh("ball ahead", {-3, 1, 25}, MeshPrimitive::Shape::Sphere);
  Mesh("behind", {0, 1, -20});
  Mesh("far to the side", {500, 1, 20});
  Mesh("beyond the far plane", {0, 1, 5000});
  GameObject* hidden = Mesh("hidden", {0, 1, 15});
  hidden->SetActive(false);
  GameObject* off = Mesh("switched off", {0, 1, 16});
  off->GetComponent<MeshPrimitive>()->SetEnabled(false);

  collector.Collect(world, 16.0f / 9, view);
  ASSERT_TRUE(view.hasCamera);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 2u);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Sphere), 1u);
  // Six are counted as seen because the inactive object and the disabled component are left out
  // before culling. The three culled are the ones behind, to the side and beyond the far plane.
  EXPECT_EQ(view.meshesSeen, 6);
  EXPECT_EQ(view.meshesCulled, 3);
  int boxBatches = 0;
  // The comparison adds 0 or 1. Empty batches are not counted, since the test only cares about
  // batches that draw something.
  for (const auto& b : view.batches) boxBatches += b.shape == MeshPrimitive::Shape::Box && !b.instances.empty();
  EXPECT_EQ(boxBatches, 1);

  // A second frame reuses the batches instead of adding to them.
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 2u);
}

TEST_F(SceneCollectorTest, TheDeepestEnabledCameraIsUsedAndTheMainOneAmongEquals) {
  Camera* low = MakeCamera("low", {0, 0, 0}, 0, false);
  Camera* main = MakeCamera("main", {0, 5, 0}, 0, true);
  // Both cameras have depth 0, so the tag decides, although the untagged one was created first.
  EXPECT_EQ(SceneCollector::ActiveCamera(world), main);
  Camera* high = MakeCamera("high", {0, 9, 0}, 2, false);
  high->SetFieldOfView(35);
  // Depth 2 beats the main tag.
  EXPECT_EQ(SceneCollector::ActiveCamera(world), high);
  collector.Collect(world, 1, view);
  EXPECT_FLOAT_EQ(view.eye.y, 9);
  EXPECT_FLOAT_EQ(view.fieldOfView, 35);
  high->SetEnabled(false);
  main->gameObject()->SetActive(false);
  // A camera drops out either through its own disabled component or through its inactive object.
  EXPECT_EQ(SceneCollector::ActiveCamera(world), low);
  low->SetEnabled(false);
  collector.Collect(world, 1, view);
  // The view had a camera from the earlier Collect, so the flag must be cleared and not just left
  // alone.
  EXPECT_FALSE(view.hasCamera);
}

TEST_F(SceneCollectorTest, ColoursComeFromTheOverrideOrTheMaterialAndLightsFogFromTheScene) {
  // The clear colour doubles as the expected fog colour while the scene has no RenderSettings.
  MakeCamera("cam", {0, 1, 0}, 0, true)->clearColor = {0.2f, 0.4f, 0.6f, 1};
  Material m;
  m.name = "collector_test_glass";
  m.color = {0, 0, 1, 0.5f};
  m.mainTextureOffset = {0.25f, 0};
  // Materials outlives the test's world, so the entry is removed by name at the end to keep it out
  // of other tests.
  Materials::Register(m);
  auto* glass = Mesh("glass", {0, 1, 10})->GetComponent<MeshPrimitive>();
  glass->materialName = m.name;
  auto* painted = Mesh("painted", {1, 1, 10})->GetComponent<MeshPrimitive>();
  painted->overrideColor = true;
  painted->color = {1, 0, 0, 1};
  GameObject* sun = GameObject::Create("sun");
  // Turning 90 degrees about x swings the forward axis from +z to -y.
  sun->transform().SetEulerAngles({90, 0, 0});  // pointing straight down
  auto* light = sun->AddComponent<Light>();
  light->lightType = Light::Type::Directional;
  light->intensity = 0.5f;

  collector.Collect(world, 1, view);
  EXPECT_NEAR(view.lightDirection.y, -1, 1e-5);
  // Intensity is folded into the light colour, so 0.5 shows up in the red channel.
  EXPECT_NEAR(view.lightColor.r, 0.5f, 1e-6);
  EXPECT_EQ(view.fogColor, Vec3(0.2f, 0.4f, 0.6f)) << "without settings the fog is the background";
  bool sawGlass = false, sawPaint = false;
  for (const auto& b : view.batches)
    for (const auto& i : b.instances) {
      // Instances carry no name, so each mesh is recognised by its colour. The alpha of 0.5 is
      // what should put the glass in a transparent batch.
      if (i.color == Vec4(0, 0, 1, 0.5f)) {
        sawGlass = true;
        EXPECT_TRUE(b.transparent);
        EXPECT_FLOAT_EQ(i.uv.x, 0.25f);
      }
      if (i.color == Vec4(1, 0, 0, 1)) sawPaint = !b.transparent;
    }
  EXPECT_TRUE(sawGlass);
  EXPECT_TRUE(sawPaint);

  auto* settings = GameObject::Create("look")->AddComponent<RenderSettings>();
  settings->fogColor = {1, 1, 1, 1};
  settings->fog = false;
  collector.Collect(world, 1, view);
  EXPECT_EQ(view.fogColor, Vec3(1, 1, 1));
  // Switched-off fog is expressed as zero density; the colour is still filled in.
  EXPECT_EQ(view.fogDensity, 0);
  Materials::Remove(m.name);
}

TEST_F(SceneCollectorTest, ADynamicBodyCastsAShadowOnTheGroundAndLinesBecomeRibbons) {
  PhysicsWorld::Install(world);
  MakeCamera("cam", {0, 5, -10}, 0, true);
  GameObject* car = GameObject::Create("car");
  car->transform().SetPosition({0, 2, 0});
  car->AddComponent<Rigidbody>();
  GameObject* body = GameObject::Create("body");
  // The mesh sits on a child of the rigidbody, so the shadow has to be sized from the body's
  // descendants. The box is 1 high and centred at y = 2, which puts its underside at 1.5.
  body->transform().SetParent(&car->transform(), false);
  body->AddComponent<MeshPrimitive>()->size = {2, 1, 4};
  GameObject* crate = Mesh("crate", {5, 0.5f, 0});
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);

  // A flat ground at height 0 stands under everything, so the shadow is expected at 0.03, just
  // above it.
  collector.SetGroundProbe([](Vec3, const GameObject&) { return 0.0f; });
  collector.Collect(world, 1, view);
  ASSERT_EQ(view.shadows.size(), 1u) << "kinematic bodies cast none";
  // The fourth column of the model matrix holds its translation.
  const Vec3 at(view.shadows[0].model[3]);
  EXPECT_NEAR(at.x, 0, 1e-4);
  EXPECT_NEAR(at.y, 0.03f, 1e-4);
  EXPECT_GT(view.shadows[0].strength, 0.5f) << "1.5 m above the ground";

  auto* line = GameObject::Create("path")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  line->width = 0.5f;
  collector.Collect(world, 1, view);
  // Two segments of two triangles with three vertices each make 12.
  EXPECT_EQ(view.lines.size(), 12u) << "two segments, two triangles each";
}

}  // namespace
}  // namespace torvane::frontend
