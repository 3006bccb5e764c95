/*
 * Exercises driver guidance on a bare engine world, without the gameplay scene: a path line over
 * the navigation mesh, an odometer label and a wrong-way warning. Tests place objects, step the
 * world in frames of 1/60 s, and read the line's points, the label or the log. For the path tests
 * the floor has to exist before the guide is created, because the guide draws its first path
 * during creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/materials.h"
#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/world/distance_tracker.h"
#include "game/world/navmesh_path_draw.h"
#include "game/world/wrong_direction_detector.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Log;
using engine::Vec3;

// A new fixture object is made for each test, so the world and its objects are not carried over.
// The log is not part of the fixture, which is why SetUp clears it.
class GuidanceTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Clear(); }

  /// A 60 m x 60 m navigable floor whose origin is 0.5 m below its top (y = 0).
  static GameObject* Floor(int layer = 0) {
    GameObject* o = GameObject::Create("Floor");
    o->SetLayer(layer);
    o->transform().SetPosition({0, -0.5f, 0});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetSize({60, 1, 60});
    box->navigationStatic = true;
    return o;
  }
  /// The guidance object at `from`, leading to a destination at `to`.
  NavmeshPathDraw* Guide(const Vec3& from, const Vec3& to) {
    destination = GameObject::Create("Destination");
    destination->transform().SetPosition(to);
    GameObject* o = GameObject::Create("Guide");
    o->transform().SetPosition(from);
    line = o->AddComponent<engine::LineRenderer>();
    NavmeshPathDraw* draw = o->AddComponent<NavmeshPathDraw>();
    draw->destination = destination;
    draw->Awake();  // the component engine calls it once the fields are set, as a scene file does
    return draw;
  }
  // Sixty frames make one simulated second, so the frame counts in the tests can be read as times.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60.0);
  }

  engine::World world;
  GameObject* destination = nullptr;
  engine::LineRenderer* line = nullptr;
};

TEST_F(GuidanceTest, TheLineRunsOverTheMeshFromTheGroundBelowTheGuideToTheGroundBelowTheDestination) {
  Floor();
  // The guide hangs 3 m and the destination 8 m above the floor. The line's ends must keep their x
  // and z but come down to the floor, so last.y is checked to be near 0 rather than 8.
  NavmeshPathDraw* draw = Guide({-20, 3, -20}, {20, 8, 15});
  ASSERT_GE(line->positionCount(), 2);
  EXPECT_EQ(line->positions, draw->currentPath().corners);
  EXPECT_TRUE(line->useWorldSpace);
  const Vec3 first = line->positions.front(), last = line->positions.back();
  EXPECT_NEAR(first.x, -20, 0.5);
  EXPECT_NEAR(first.z, -20, 0.5);
  EXPECT_NEAR(last.x, 20, 0.5);
  EXPECT_NEAR(last.z, 15, 0.5);
  EXPECT_LT(last.y, 1) << "the probe found the floor 8 m below the destination";
  EXPECT_EQ(line->materialName, "path_mat");
}

TEST_F(GuidanceTest, ProbesOnlyCountTheGroundLayers) {
  Floor(3);
  NavmeshPathDraw* draw = Guide({-20, 8, -20}, {20, 8, 15});
  ASSERT_GE(line->positionCount(), 2) << "layer 3 is in the default mask";
  // The floor stays on layer 3 while the mask now holds layer 4 alone, so the next Draw finds no
  // ground under either end.
  draw->groundLayers = engine::Physics::LayerBit(4);
  draw->Draw();
  EXPECT_EQ(line->positionCount(), 0) << "8 m up with no ground found: both ends are off the mesh";
}

TEST_F(GuidanceTest, WithoutADestinationNothingIsQueriedAndTheLineStays) {
  Floor();
  NavmeshPathDraw* draw = Guide({-20, 1, -20}, {20, 1, 15});
  draw->Stop();
  // A single point serves as a marker: a cleared line would have 0 points and a redrawn one at
  // least 2, so a count of 1 proves that Draw left it alone.
  line->SetPositions({{1, 2, 3}});
  draw->destination = nullptr;
  draw->Draw();
  EXPECT_EQ(line->positionCount(), 1);
  EXPECT_TRUE(draw->isStopped()) << "an unset destination leaves the stop in place";
}

TEST_F(GuidanceTest, AnUnreachableDestinationDrawsNothingUntilItIsReachableAgain) {
  Floor();
  // The floor reaches only 30 m from its centre, so x = 200 lies far off the mesh.
  NavmeshPathDraw* draw = Guide({-20, 1, -20}, {200, 1, 15});
  EXPECT_EQ(line->positionCount(), 0);
  destination->transform().SetPosition({10, 1, 10});
  // Three frames are 0.05 s and the five after them bring the total to 0.13 s, so the periodic
  // recomputation must fall between the two.
  Frames(3);
  EXPECT_EQ(line->positionCount(), 0) << "not yet time to recompute";
  Frames(5);
  EXPECT_GE(line->positionCount(), 2);
  (void)draw;
}

TEST_F(GuidanceTest, AfterStopNoRecomputationHappensUntilTheNextDraw) {
  Floor();
  NavmeshPathDraw* draw = Guide({-20, 1, -20}, {20, 1, 15});
  draw->Stop();
  EXPECT_EQ(line->positionCount(), 0);
  // Two seconds span many recompute intervals, so a line that is still empty shows that Stop
  // holds.
  Frames(120);
  EXPECT_EQ(line->positionCount(), 0);
  draw->Draw();
  EXPECT_GE(line->positionCount(), 2);
  destination->transform().SetPosition({-10, 1, 20});
  Frames(8);
  EXPECT_NEAR(line->positions.back().z, 20, 0.5) << "recomputing again";
}

TEST_F(GuidanceTest, TheOdometerCountsKilometresDrivenTeleportsIncluded) {
  GameObject* car = GameObject::Create("Car");
  car->transform().SetPosition({5, 0, 5});
  auto* odometer = car->AddComponent<DistanceTracker>();
  auto* label = GameObject::Create("Label")->AddComponent<engine::Text>();
  odometer->DistanceText = label;
  // Ten seconds parked add nothing to the distance.
  Frames(600);
  EXPECT_EQ(label->text, "0.0Km");
  // 100 steps of 10 m make 1000 m, shown as 1.0. The single jump of 500 m afterwards counts in
  // full and gives 1.5.
  for (int i = 0; i < 100; ++i) {
    car->transform().Translate({0, 0, 10});
    Frames(1);
  }
  EXPECT_EQ(label->text, "1.0Km");
  car->transform().Translate({0, 0, 500});
  Frames(1);
  EXPECT_EQ(label->text, "1.5Km");
}

TEST_F(GuidanceTest, TheWrongWayWarningWaitsOutItsCooldown) {
  GameObject* ahead = GameObject::Create("Ahead");
  ahead->transform().SetPosition({100, 0, 0});
  GameObject* car = GameObject::Create("Car");
  car->transform().SetEulerAngles({0, 180, 0});  // right-hand axis toward -x
  auto* detector = car->AddComponent<WrongDirectionDetector>();
  detector->trackDirectionPoint = ahead;
  // The right-hand axis points to -x while the point ahead lies toward +x, so their dot product is
  // -1, below this threshold of 0.
  detector->detectionThreshold = 0;
  const auto warnings = [] {
    int n = 0;
    for (const auto& l : Log::Lines())
      if (l.text == "You are going in the wrong direction along the X-axis!") ++n;
    return n;
  };
  Frames(1);
  EXPECT_EQ(warnings(), 1);
  Frames(60);
  EXPECT_EQ(warnings(), 1) << "1 s later";
  // This brings the time since the first warning to 150 frames, or 2.5 s. One more warning means
  // the cooldown is longer than 1 s but no longer than 2.5 s.
  Frames(90);
  EXPECT_EQ(warnings(), 2) << "2.5 s after the first";
  car->transform().SetEulerAngles({0, 0, 0});
  // Five seconds outlast the cooldown, so silence here comes from the direction and not from
  // waiting.
  Frames(300);
  EXPECT_EQ(warnings(), 2) << "driving the right way";
}

}  // namespace
}  // namespace torvane::game
