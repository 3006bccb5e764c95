// The AI driver's speed planning through the physics: flat out on courses of tight bends (hairpins
// of 12 m, S-bends, sparse corners such as the level files lay), it keeps to the road and is
// quicker than the best constant speed a person could pick for the same course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/platform/ai_courses.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

WaypointPath* Path(const std::vector<Vec3>& points) {
  GameObject* root = GameObject::Create("Course");
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject* wp = GameObject::Create("W" + std::to_string(i));
    wp->transform().SetParent(&root->transform(), false);
    wp->transform().SetPosition(points[i]);
  }
  return root->AddComponent<WaypointPath>();
}

/// A street car of the garage's kind: its grip, brakes and steering as a record gives them.
VehicleController* StreetCar(const Vec3& at, float yaw) {
  VehicleController* car = VehicleWorld::Car("Car", at, yaw);
  car->playerInput = false;
  car->frictionSlip = 1.05f;
  car->brakeForce = 1.05f * 1200 * 9.81f * 0.5f;
  car->engineForce = 4.3f * 1200;
  car->maxSpeedKmh = 150;
  car->maxSteerAngle = 27.5f;
  car->highSpeedSteerAngle = 8.3f;
  car->steerSpeed = 2.17f;
  return car;
}

struct Outcome {
  double seconds = 0;  // to the end of the course (or the laps); infinite when not there in time
  float worstOffRoad = 0;  // metres from the road's centre line, at worst
  int recoveries = 0;
  bool braked = false;
};

/// Drives `laps` of `course` (a loop; a point-to-point course once, to its last point) at `cruiseKmh`.
Outcome Drive(const ai_courses::Course& course, float cruiseKmh, int laps) {
  VehicleWorld w;
  const std::vector<Vec3>& pts = course.waypoints;
  const Vec3 heading = glm::normalize(pts[1] - pts[0]);
  VehicleController* car = StreetCar(pts[0], std::atan2(heading.x, heading.z) * 57.29578f);
  auto* ai = car->gameObject()->AddComponent<VehicleAiDriver>();
  ai->path = Path(pts);
  ai->cruiseSpeedKmh = cruiseKmh;
  ai->cornerSpeedKmh = 200;  // the grip decides
  Outcome run;
  const int steps = static_cast<int>(course.limitSeconds / engine::World::kFixedDeltaTime);
  for (int i = 0; i < steps; ++i) {
    w.Steps(1);
    const Vec3 at = car->transform().position();
    run.worstOffRoad = std::max(run.worstOffRoad, ai_courses::OffRoad(course.road, at));
    run.braked = run.braked || car->brakeInput > 0;
    if (ai->lapsCompleted >= (course.loop ? laps : 1)) {
      run.seconds = (i + 1) * engine::World::kFixedDeltaTime;
      run.recoveries = ai->recoveries + ai->respawns;
      return run;
    }
  }
  run.seconds = INFINITY;
  run.recoveries = ai->recoveries + ai->respawns;
  return run;
}

struct Case {
  const char* name;
  ai_courses::Course (*make)();
  /// Metres from the centre line the car may stray and still have its wheels on the road.
  float offRoadBound;
};

class AiPlanningTest : public ::testing::TestWithParam<Case> {};

// Flat out (the car's top speed asked for everywhere) the driver brakes for each bend in time and
// keeps to the road; a constant speed low enough for the tightest bend, the best a driver who
// never brakes could do, is slower.
TEST_P(AiPlanningTest, FlatOutItKeepsToTheRoadAndBeatsTheBestConstantSpeed) {
  const Case& c = GetParam();
  const ai_courses::Course course = c.make();
  const int laps = 2;
  const Outcome flatOut = Drive(course, 150, laps);
  EXPECT_TRUE(std::isfinite(flatOut.seconds)) << "flat out, the course was not finished";
  EXPECT_LE(flatOut.worstOffRoad, c.offRoadBound) << "flat out, the car left the road";
  EXPECT_EQ(flatOut.recoveries, 0);

  // the hand-tuned constant speed: the fastest of these that keeps to the road all the way without
  // ever touching the brakes
  double best = INFINITY;
  float bestKmh = 0;
  for (float kmh : {20.0f, 25.0f, 30.0f, 35.0f, 40.0f, 45.0f, 50.0f, 60.0f}) {
    const Outcome steady = Drive(course, kmh, laps);
    if (std::isfinite(steady.seconds) && !steady.braked && steady.worstOffRoad <= c.offRoadBound &&
        steady.recoveries == 0 && steady.seconds < best) {
      best = steady.seconds;
      bestKmh = kmh;
    }
  }
  ASSERT_TRUE(std::isfinite(best)) << "no constant speed drives the course";
  EXPECT_LT(flatOut.seconds, best) << "flat out " << flatOut.seconds << " s against " << best << " s at a steady "
                                   << bestKmh << " km/h";
  RecordProperty("flatOutSeconds", std::to_string(flatOut.seconds));
  RecordProperty("steadySeconds", std::to_string(best));
  std::printf("%s: flat out %.2f s (%.2f m off the centre at worst), best steady %.0f km/h %.2f s\n", c.name,
              flatOut.seconds, flatOut.worstOffRoad, bestKmh, best);
}

INSTANTIATE_TEST_SUITE_P(Courses, AiPlanningTest,
                         ::testing::Values(Case{"hairpins", ai_courses::Hairpins, 3.0f},
                                           Case{"s_bends", ai_courses::SBends, 3.0f},
                                           Case{"sparse_corners", ai_courses::SparseCorners, 5.0f}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace torvane::platform::testing
