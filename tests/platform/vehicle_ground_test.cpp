// Cars on the gameplay scenes' ground, and cars that rest when nobody drives them.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/sphere_collider.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

// The other fields keep VehicleInput's defaults, so only the throttle acts.
VehicleInput Throttle(float t) {
  VehicleInput in;
  in.throttle = t;
  return in;
}

// Over the whole 1,200 m ground of a scene, far from the origin too, a standing car rests on all
// four wheels in every step (a box ground lost one to four of them to its convex ray cast).
TEST(VehicleGroundTest, ACarStandingOnTheScenesGroundKeepsAllFourWheelsDown) {
  // The ground reaches 600 m each way from the origin, so z = 580 is 20 m from the edge and the
  // whole car still stands on it. The yaws turn most of the cars away from the mesh's axes.
  const struct {
    Vec3 at;
    float yaw;
  } spots[] = {{{0, 0, 0}, 0}, {{37, 0, -21}, 30}, {{300, 0, 250}, 90}, {{-512, 0, 77}, 200}, {{5.5f, 0, 580}, 333}};
  // Zero means not measured yet: the first spot sets the reference, and the later ones must match
  // it within 5 mm.
  float rideHeight = 0;
  for (const auto& spot : spots) {
    // A plain World is used because VehicleWorld would lay its own 400 m ground, which ends 200 m
    // from the origin, short of three of these spots.
    engine::World world;
    engine::PhysicsWorld::Install(world);
    VehicleWorld::Ground("Ground", 1200);
    VehicleController* car = VehicleWorld::Car("Car", spot.at, spot.yaw);
    for (int i = 0; i < 25; ++i) world.RunFrame(engine::World::kFixedDeltaTime);  // lands and settles
    // This can only fall, so a single step with a lifted wheel fails the check even if the wheel
    // comes down again.
    int fewest = 4;
    for (int i = 0; i < 150; ++i) {
      world.RunFrame(engine::World::kFixedDeltaTime);
      fewest = std::min(fewest, car->wheelsOnGround());
    }
    EXPECT_EQ(fewest, 4) << "at " << spot.at.x << ", " << spot.at.z;
    const float y = car->transform().position().y;
    if (rideHeight == 0) rideHeight = y;
    EXPECT_NEAR(y, rideHeight, 0.005f) << "the same ride height at " << spot.at.x << ", " << spot.at.z;
  }
}

TEST(VehicleRestTest, ACarNobodyDrivesFallsAsleepOnItsWheels) {
  // The second pass adds a driver without a path, which has nowhere to go and must not keep the
  // car awake.
  for (bool withIdleDriver : {false, true}) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Parked", Vec3(0));
    car->playerInput = false;
    if (withIdleDriver) car->gameObject()->AddComponent<VehicleAiDriver>();
    fresh.Seconds(4);
    EXPECT_TRUE(car->body()->IsSleeping()) << (withIdleDriver ? "held on the handbrake by its driver" : "without a driver");
    const Vec3 before = car->transform().position();
    fresh.Seconds(2);
    EXPECT_TRUE(car->body()->IsSleeping());
    EXPECT_EQ(car->wheelsOnGround(), 4) << "asleep on its wheels";
    // Compared exactly, with no tolerance: a sleeping body is not moved by the simulation at all.
    EXPECT_EQ(car->transform().position(), before);
  }
}

TEST(VehicleRestTest, DrivingTouchingOrMovingASleepingCarWakesIt) {
  enum class Wake { Pedal, Driver, Steering, Hit, Teleport };
  const struct {
    Wake how;
    const char* name;
  } cases[] = {{Wake::Pedal, "held throttle"},
               {Wake::Driver, "driver input"},
               {Wake::Steering, "steering alone"},
               {Wake::Hit, "a car driven into it"},
               {Wake::Teleport, "placed by code"}};
  for (const auto& c : cases) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Parked", Vec3(0));
    car->playerInput = false;
    VehicleController* other = nullptr;
    if (c.how == Wake::Hit) {
      // Starts 25 m behind the parked car and faces it, so throttle alone brings the two together.
      other = VehicleWorld::Car("Other", {0, 0, -25});
      other->playerInput = false;
    }
    fresh.Seconds(4);
    ASSERT_TRUE(car->body()->IsSleeping()) << c.name;
    const Vec3 before = car->transform().position();
    switch (c.how) {
      case Wake::Pedal: car->HoldInput(Throttle(1)); break;
      case Wake::Driver: car->SetDriverInput(Throttle(1)); break;
      case Wake::Steering: {
        VehicleInput steer;
        steer.steer = 1;
        car->HoldInput(steer);
        break;
      }
      case Wake::Hit: other->HoldInput(Throttle(1)); break;
      // Placed 0.3 m too high on purpose: a car that stayed asleep would hang there with no wheel
      // on the ground.
      case Wake::Teleport: car->transform().SetPosition(before + Vec3(10, 0.3f, 0)); break;
    }
    fresh.Seconds(0.1);
    // The struck car is left out because the other one still has about 20 m to cover after 0.1 s.
    if (c.how != Wake::Hit) {
      EXPECT_FALSE(car->body()->IsSleeping()) << c.name;
    }
    fresh.Seconds(2.9);
    const float moved = glm::distance(car->transform().position(), before);
    switch (c.how) {
      case Wake::Pedal:
      case Wake::Driver: EXPECT_GT(car->forwardSpeedKmh(), 30) << c.name; break;
      // For a turn about the vertical axis this component is the sine of half the angle, so 0.1
      // means about 11 degrees.
      case Wake::Steering: EXPECT_GT(std::fabs(car->wheels()[0]->transform().localRotation().y), 0.1f) << c.name; break;
      case Wake::Hit: EXPECT_GT(moved, 1.0f) << c.name << ": pushed away"; break;
      case Wake::Teleport:
        EXPECT_NEAR(moved, 10, 0.2f) << c.name;
        EXPECT_EQ(car->wheelsOnGround(), 4) << c.name << ": it lands on its wheels";
        break;
    }
  }
}

}  // namespace
}  // namespace torvane::platform::testing
