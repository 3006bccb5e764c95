/*
 * Builds small worlds in code, turns each into a SceneView with SceneCollector, and checks what
 * the view holds: batches, camera, lights, fog, shadows, lines, passes and map markers. Objects
 * are created without naming a world, and the tests rely on them turning up in the fixture's one.
 * A test usually adds objects, calls Collect and reads the view. Several then change something and
 * collect again into the same view, so they also check that nothing stale is left from the frame
 * before. Two tests also run the world's frame, for destruction and for a light that fades over
 * time.
 */
#include "frontend/scene_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/render_lists.h"
#include "engine/render/render_settings.h"
#include "engine/scene/world.h"

namespace torvane::frontend {
namespace {

using namespace torvane::engine;

// Gives each test its own world, collector and view, with helpers that fill the world and count
// what came out.
class SceneCollectorTest : public ::testing::Test {
 protected:
  // These follow each mesh on its own; merging the ones that stand still has its own tests.
  SceneCollectorTest() { collector.SetMergeStatics(false); }
  GameObject* Mesh(const char* name, Vec3 at, MeshPrimitive::Shape shape = MeshPrimitive::Shape::Box) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<MeshPrimitive>()->shape = shape;
    return o;
  }
  // Sets no rotation, so each camera made here looks along +z and a test steers what is seen by
  // position alone. The tag is set only for `main`, which lets a test tell the tag's effect from
  // that of `depth`.
  Camera* MakeCamera(const char* name, Vec3 at, float depth, bool main) {
    GameObject* o = GameObject::Create(name);
    if (main) o->SetTag(Tag::MainCamera);
    o->transform().SetPosition(at);
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
  // Counts instances rather than batches: a batch kept from an earlier frame may be empty and must
  // add nothing.
  std::size_t Drawn(MeshPrimitive::Shape shape) const {
    std::size_t n = 0;
    for (const auto& b : view.batches)
      if (b.shape == shape) n += b.instances.size();
    return n;
  }

  // Declared first, so it exists before the collector and the view and is destroyed after them.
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
  // The six are the three in view and the three outside it. The hidden and the switched-off mesh
  // are not counted at all, so they are missing from the culled number too.
  EXPECT_EQ(view.meshesSeen, 6);
  EXPECT_EQ(view.meshesCulled, 3);
  int boxBatches = 0;
  // Each comparison adds 0 or 1. Empty batches are left out, so the check is that both boxes share
  // one batch, not that one batch object exists.
  for (const auto& b : view.batches) boxBatches += b.shape == MeshPrimitive::Shape::Box && !b.instances.empty();
  EXPECT_EQ(boxBatches, 1);

  // A second frame reuses the batches instead of adding to them.
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 2u);
}

TEST_F(SceneCollectorTest, TheDeepestEnabledCameraIsUsedAndTheMainOneAmongEquals) {
  Camera* low = MakeCamera("low", {0, 0, 0}, 0, false);
  Camera* main = MakeCamera("main", {0, 5, 0}, 0, true);
  // Both have depth 0, so the tag decides, although `low` was made first.
  EXPECT_EQ(SceneCollector::ActiveCamera(world), main);
  Camera* high = MakeCamera("high", {0, 9, 0}, 2, false);
  high->SetFieldOfView(35);
  // Depth 2 beats depth 0 even though the other camera carries the main tag.
  EXPECT_EQ(SceneCollector::ActiveCamera(world), high);
  collector.Collect(world, 1, view);
  EXPECT_FLOAT_EQ(view.eye.y, 9);
  EXPECT_FLOAT_EQ(view.fieldOfView, 35);
  // One camera goes by its component and the other by its object. Either way it must drop out,
  // which leaves the untagged one at depth 0.
  high->SetEnabled(false);
  main->gameObject()->SetActive(false);
  EXPECT_EQ(SceneCollector::ActiveCamera(world), low);
  low->SetEnabled(false);
  // The view still says it has a camera from the Collect above, so this also checks that the flag
  // is cleared.
  collector.Collect(world, 1, view);
  EXPECT_FALSE(view.hasCamera);
}

TEST_F(SceneCollectorTest, ColoursComeFromTheOverrideOrTheMaterialAndLightsFogFromTheScene) {
  // No RenderSettings exist yet, so this clear colour is what the fog is expected to take further
  // down.
  MakeCamera("cam", {0, 1, 0}, 0, true)->clearColor = {0.2f, 0.4f, 0.6f, 1};
  Material m;
  m.name = "collector_test_glass";
  m.color = {0, 0, 1, 0.5f};
  m.mainTextureOffset = {0.25f, 0};
  // Registered through a static call rather than in the fixture's world, so the test takes it out
  // again by name. The checks in between are all EXPECTs, which let the test run on to that line
  // after a failure.
  Materials::Register(m);
  auto* glass = Mesh("glass", {0, 1, 10})->GetComponent<MeshPrimitive>();
  glass->materialName = m.name;
  auto* painted = Mesh("painted", {1, 1, 10})->GetComponent<MeshPrimitive>();
  painted->overrideColor = true;
  painted->color = {1, 0, 0, 1};
  GameObject* sun = GameObject::Create("sun");
  sun->transform().SetEulerAngles({90, 0, 0});  // pointing straight down
  auto* light = sun->AddComponent<Light>();
  light->lightType = Light::Type::Directional;
  light->intensity = 0.5f;

  collector.Collect(world, 1, view);
  EXPECT_NEAR(view.lightDirection.y, -1, 1e-5);
  // The colour in the view already has the intensity in it: 0.5 here, with the light's own colour
  // left at its default.
  EXPECT_NEAR(view.lightColor.r, 0.5f, 1e-6);
  EXPECT_EQ(view.fogColor, Vec3(0.2f, 0.4f, 0.6f)) << "without settings the fog is the background";
  bool sawGlass = false, sawPaint = false;
  for (const auto& b : view.batches)
    for (const auto& i : b.instances) {
      // Instances are recognised by colour, as the test does not depend on the order of batches.
      // The alpha of 0.5 must also have put this one in a transparent batch.
      if (i.color == Vec4(0, 0, 1, 0.5f)) {
        sawGlass = true;
        EXPECT_TRUE(b.transparent);
        EXPECT_FLOAT_EQ(i.uv.x, 0.25f);
      }
      // Finding the red box is not enough: it counts only if its batch is opaque.
      if (i.color == Vec4(1, 0, 0, 1)) sawPaint = !b.transparent;
    }
  EXPECT_TRUE(sawGlass);
  EXPECT_TRUE(sawPaint);

  auto* settings = GameObject::Create("look")->AddComponent<RenderSettings>();
  settings->fogColor = {1, 1, 1, 1};
  // With fog off the settings' colour still reaches the view, and only the density drops to 0.
  settings->fog = false;
  collector.Collect(world, 1, view);
  EXPECT_EQ(view.fogColor, Vec3(1, 1, 1));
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
  // The child stays at its parent's origin, so it sits at height 2. Being 1 high, it has its
  // underside at 1.5, the height the strength check below speaks of.
  body->transform().SetParent(&car->transform(), false);
  body->AddComponent<MeshPrimitive>()->size = {2, 1, 4};
  GameObject* crate = Mesh("crate", {5, 0.5f, 0});
  // The counterexample: it has a mesh and a body like the car, but must not add a second shadow.
  crate->AddComponent<Rigidbody>()->SetIsKinematic(true);

  // Flat ground at height 0, whatever point or object is asked about.
  collector.SetGroundProbe([](Vec3, const GameObject&) { return 0.0f; });
  collector.Collect(world, 1, view);
  ASSERT_EQ(view.shadows.size(), 1u) << "kinematic bodies cast none";
  // glm matrices are stored by column, so column 3 holds the position.
  const Vec3 at(view.shadows[0].model[3]);
  EXPECT_NEAR(at.x, 0, 1e-4);
  // The shadow is laid 0.03 above the probed height, not at the car's own height of 2.
  EXPECT_NEAR(at.y, 0.03f, 1e-4);
  EXPECT_GT(view.shadows[0].strength, 0.5f) << "1.5 m above the ground";

  auto* line = GameObject::Create("path")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  line->width = 0.5f;
  collector.Collect(world, 1, view);
  // The list holds loose vertices: three points make two segments, and 2 segments * 2 triangles *
  // 3 corners = 12.
  EXPECT_EQ(view.lines.size(), 12u) << "two segments, two triangles each";
}


TEST_F(SceneCollectorTest, TheListsHoldAComponentExactlyWhileItIsEnabledOnAnActiveObject) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = Mesh("child", {0, 0, 5});
  child->transform().SetParent(&parent->transform(), false);
  auto* mesh = child->GetComponent<MeshPrimitive>();
  // Looks the lists up afresh on each call and takes a world without lists as "not listed". It
  // compares the pointer without following it, since the last call comes after the mesh is
  // destroyed.
  auto listed = [&] {
    const RenderLists* lists = RenderLists::Find(world);
    if (!lists) return false;
    const auto all = lists->all<MeshPrimitive>();
    return std::find(all.begin(), all.end(), mesh) != all.end();
  };
  ASSERT_TRUE(listed());
  // Pairs a way of taking the mesh out of the lists with the way of putting it back. Each `on`
  // must undo its `off`, because the cases run one after another on the same objects.
  struct Case {
    const char* what;
    std::function<void()> off, on;
  };
  const Case cases[] = {
      {"component disabled", [&] { mesh->SetEnabled(false); }, [&] { mesh->SetEnabled(true); }},
      {"object hidden", [&] { child->SetActive(false); }, [&] { child->SetActive(true); }},
      {"parent hidden", [&] { parent->SetActive(false); }, [&] { parent->SetActive(true); }},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = RenderLists::Find(world)->revision();
    c.off();
    EXPECT_FALSE(listed()) << c.what;
    c.on();
    EXPECT_TRUE(listed()) << c.what;
    // Compared after both switches, so it shows that the revision rose somewhere in the round
    // trip, not that each switch raised it.
    EXPECT_GT(RenderLists::Find(world)->revision(), before) << c.what;
  }
  // The collector follows the lists: a hidden mesh leaves the view at once.
  MakeCamera("cam", {0, 0, 0}, 0, true);
  collector.Collect(world, 1, view);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 1u);
  child->SetActive(false);
  collector.Collect(world, 1, view);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 0u);
  // Shown again first, so that its absence below comes from being destroyed and not from being
  // hidden.
  child->SetActive(true);
  Destroy(child);
  // A frame is run before the check, so the test does not ask that Destroy take effect at once.
  world.RunFrame(0.02);
  EXPECT_FALSE(listed()) << "destroyed";
  collector.Collect(world, 1, view);
  EXPECT_EQ(Drawn(MeshPrimitive::Shape::Box), 0u);
}

TEST_F(SceneCollectorTest, OpaqueBatchesGoFrontToBackWithTheGroundLastAndSeeThroughOnesBackToFront) {
  MakeCamera("cam", {0, 1, 0}, 0, true);
  Mesh("far box", {0, 1, 60});
  Mesh("near ball", {0, 1, 8}, MeshPrimitive::Shape::Sphere);
  // With the camera at z = 0 the box batch holds distances of about 5 and 60 and the ball is at
  // about 8. Boxes coming first shows that a batch is ranked by its nearest instance.
  Mesh("near box", {1, 1, 5});
  GameObject* ground = Mesh("ground", {0, 0, 0}, MeshPrimitive::Shape::Plane);
  // The plane is centred under the camera, so ranking it by distance like the others could put it
  // first. The test wants it last.
  ground->GetComponent<MeshPrimitive>()->size = {500, 1, 500};
  // Neither ascending nor descending, so the order they were made in cannot pass for a sorted one.
  for (float z : {10.0f, 30.0f, 20.0f}) {
    auto* glass = Mesh("glass", {0, 1, z})->GetComponent<MeshPrimitive>();
    glass->overrideColor = true;
    glass->color = {1, 1, 1, 0.5f};
  }
  collector.Collect(world, 1, view);

  std::vector<const MeshBatch*> opaque;
  const MeshBatch* glass = nullptr;
  for (const auto& b : view.batches) {
    if (b.instances.empty()) continue;
    // Keeps one pointer only: if the panes were split over several batches, the check for three
    // instances below would fail.
    if (b.transparent) glass = &b;
    else opaque.push_back(&b);
  }
  ASSERT_EQ(opaque.size(), 3u);
  EXPECT_EQ(opaque[0]->shape, MeshPrimitive::Shape::Box) << "the nearest box first";
  EXPECT_EQ(opaque[1]->shape, MeshPrimitive::Shape::Sphere);
  EXPECT_EQ(opaque.back()->shape, MeshPrimitive::Shape::Plane) << "the ground under everything, last";
  ASSERT_EQ(opaque[0]->instances.size(), 2u);
  EXPECT_LT(opaque[0]->instances[0].model[3].z, opaque[0]->instances[1].model[3].z);
  ASSERT_NE(glass, nullptr);
  ASSERT_EQ(glass->instances.size(), 3u);
  EXPECT_FLOAT_EQ(glass->instances[0].model[3].z, 30);
  EXPECT_FLOAT_EQ(glass->instances[2].model[3].z, 10);
}

TEST_F(SceneCollectorTest, RoundShapesGetCoarserAsTheyShrinkOnScreen) {
  // Detail follows the size on screen, not the distance alone.
  EXPECT_EQ(SceneCollector::LodFor(0.5f, 3, 60), 0);
  // Level 0 is the finest. Size against distance decides: 0.5 / 60 is about 0.008 and gets the
  // coarsest level, while 5 / 60 is about 0.083 and gets the finest, as 0.5 / 3 does.
  EXPECT_EQ(SceneCollector::LodFor(0.5f, 60, 60), SceneCollector::kLodCount - 1);
  EXPECT_EQ(SceneCollector::LodFor(5.0f, 60, 60), 0) << "a big ball far away";
  EXPECT_GT(SceneCollector::LodFor(0.5f, 40, 30), SceneCollector::LodFor(0.5f, 40, 10)) << "a zoomed-in view wants more";
  // Every step must have strictly fewer indices than the one before, or a higher level would save
  // nothing.
  for (int lod = 1; lod < SceneCollector::kLodCount; ++lod)
    EXPECT_LT(PrimitiveMeshes::Build(MeshPrimitive::Shape::Sphere, lod).indices.size(),
              PrimitiveMeshes::Build(MeshPrimitive::Shape::Sphere, lod - 1).indices.size());

  MakeCamera("cam", {0, 1, 0}, 0, true);
  Mesh("near ball", {0, 1, 3}, MeshPrimitive::Shape::Sphere);
  Mesh("far ball", {0, 1, 200}, MeshPrimitive::Shape::Sphere);
  collector.Collect(world, 1, view);
  std::set<int> lods;
  for (const auto& b : view.batches)
    if (!b.instances.empty()) lods.insert(b.lod);
  // The two balls must fall in separate batches, as a batch has a single level.
  EXPECT_EQ(lods, (std::set<int>{0, SceneCollector::kLodCount - 1}));
}

TEST_F(SceneCollectorTest, TheFrameIsPlannedAsPassesAfterTheQualityAndTheHud) {
  MakeCamera("cam", {0, 1, 0}, 0, true);
  GameObject* sun = GameObject::Create("sun");
  sun->transform().SetEulerAngles({50, 30, 0});
  auto* light = sun->AddComponent<Light>();
  light->lightType = Light::Type::Directional;
  GameObject* player = Mesh("player", {3, 0, 10});
  player->SetTag(Tag("Player"));
  GameObject* finish = Mesh("finish", {0, 0, 1000});
  finish->SetTag(Tag("Finish"));

  // Keeps the order of the passes, so the comparisons below check the sequence as well as the set.
  auto kinds = [&] {
    std::vector<RenderPass::Kind> k;
    for (const auto& p : view.passes) k.push_back(p.kind);
    return k;
  };
  using K = RenderPass::Kind;
  Mesh("far box", {0, 1, 400});
  collector.SetQuality(RenderQuality::For(RenderQuality::Level::Medium));
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(kinds(), (std::vector<K>{K::Shadow, K::Scene})) << "no minimap without a HUD panel for it";
  EXPECT_TRUE(view.hasShadowMap);
  // Only what is near the eye casts into the shadow map.
  std::size_t casters = 0;
  for (const auto& b : view.casterBatches) casters += b.instances.size();
  EXPECT_EQ(casters, 1u) << "the player's box casts, the far one does not";
  // The shadow map looks along the sun.
  const glm::mat4 sunView = view.passes[0].view;
  // The third row of a view matrix is the camera's backward axis in the world. It must therefore
  // match the light's direction reversed, which gives a dot product of 1.
  EXPECT_NEAR(glm::dot(Vec3(glm::transpose(sunView)[2]), -view.lightDirection), 1, 1e-4);

  collector.SetQuality(RenderQuality::For(RenderQuality::Level::Low));
  // Giving the map an area is what brings its pass in. The quality changes in the same step, so
  // the shadow pass goes as the minimap appears.
  collector.SetMinimapArea(Vec4(0.8f, 0.6f, 0.15f, 0.3f));
  collector.Collect(world, 16.0f / 9, view);
  EXPECT_EQ(kinds(), (std::vector<K>{K::Scene, K::Minimap})) << "low quality draws no shadow map";
  EXPECT_FALSE(view.hasShadowMap);
  ASSERT_EQ(view.mapMarkers.size(), 2u);
  // The map centres on the player; a destination beyond its edge is held at the edge, in its direction.
  EXPECT_NEAR(view.mapMarkers[0].position.x, 3, 1e-4);
  // The finish is 990 further along z and 3 to the side, far beyond the map. Height is left out of
  // the length, and the sign of z is checked apart because a length cannot tell ahead from behind.
  const Vec3 toFinish = view.mapMarkers[1].position - view.mapMarkers[0].position;
  EXPECT_NEAR(glm::length(Vec2(toFinish.x, toFinish.z)), SceneCollector::kMinimapHalfWidth * 0.92f, 0.01f);
  EXPECT_GT(toFinish.z, 0);
}


TEST_F(SceneCollectorTest, AFlashSetForOneFrameFadesOverTheNextAndLightsTheSky) {
  MakeCamera("cam", {0, 1, 0}, 0, true);
  GameObject* storm = GameObject::Create("Storm");
  storm->transform().SetPosition({0, 250, 0});
  auto* light = storm->AddComponent<Light>();
  light->range = 900;
  light->intensity = 0.3f;
  // Each call moves time on by 1/60 s before collecting, so the number of calls is the clock of
  // this test.
  auto shown = [&] {
    world.RunFrame(1.0 / 60);
    collector.Collect(world, 1, view);
    EXPECT_EQ(view.pointLights.size(), 1u);
    return view.pointLights.empty() ? 0.0f : view.pointLights[0].color.r;
  };
  const float rest = shown();
  // Copied out, because the next call overwrites the view.
  const Vec3 restSky = view.skyFlash;
  light->intensity = 5;
  // The intensity goes from 0.3 to 5, about 16.7 times, which leaves room for the factor of 10
  // asked for below.
  const float flash = shown();
  EXPECT_GT(view.skyFlash.r, restSky.r * 10) << "the sky lights up with the flash";
  light->intensity = 0.3f;
  // The two calls run from left to right, so `later` is one frame after `after`.
  const float after = shown(), later = shown();
  EXPECT_GT(flash, rest * 10);
  EXPECT_LT(after, flash);
  EXPECT_GT(after, rest * 3) << "still bright a frame after";
  EXPECT_LT(later, after);
  // Sixty calls of 1/60 s make the one second allowed for the fade.
  for (int i = 0; i < 60; ++i) shown();
  EXPECT_NEAR(shown(), rest, 1e-3) << "back to rest within a second";
}

}  // namespace
}  // namespace torvane::frontend
