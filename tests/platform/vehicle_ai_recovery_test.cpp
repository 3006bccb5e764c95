// The AI driver gets itself out of trouble: backing off a wall, and back on its wheels after a roll.
// The same driver drives the AI racers and the player's autopilot, so each case runs for both.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/rigidbody.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

WaypointPath* Course(const std::vector<Vec3>& points) {
  GameObject* root = GameObject::Create("Course");
  for (std::size_t i = 0; i < points.size(); ++i) {
    GameObject* wp = GameObject::Create("Waypoint " + std::to_string(i));
    wp->transform().SetParent(&root->transform(), false);
    wp->transform().SetPosition(points[i]);
  }
  return root->AddComponent<WaypointPath>();
}

enum class Driver { Racer, Autopilot };
const char* Name(Driver d) { return d == Driver::Racer ? "AI racer" : "player's autopilot"; }

VehicleAiDriver* Drive(VehicleController* car, Driver who, WaypointPath* course, bool recover) {
  car->playerInput = who == Driver::Autopilot;  // the player's car keeps its own controls under the driver
  auto* ai = car->gameObject()->AddComponent<VehicleAiDriver>();
  ai->path = course;
  ai->recover = recover;
  return ai;
}

/// Runs until the driver has reached `waypoints` waypoints (or the time is up); true when it has.
bool Reaches(VehicleWorld& w, VehicleAiDriver& ai, int waypoints, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / engine::World::kFixedDeltaTime); ++i) {
    w.Steps(1);
    if (ai.waypointIndex >= waypoints) return true;
  }
  return false;
}

// Nose-first into a long wall, with the next waypoint beyond its end: pushing on, the car stays where
// it is; backing off with the wheels turned the other way lets it round the wall's end.
TEST(VehicleAiRecoveryTest, StuckAgainstAWallItBacksOffAndReAims) {
  for (Driver who : {Driver::Racer, Driver::Autopilot}) {
    for (bool recover : {false, true}) {
      SCOPED_TRACE(std::string(Name(who)) + (recover ? ", recovering" : ", not recovering"));
      VehicleWorld w;
      VehicleWorld::Box("Wall", {-4, 1, 4}, {24, 2, 1});
      VehicleController* car = VehicleWorld::Car("Car", {0, 0, 0}, 20);
      VehicleAiDriver* ai = Drive(car, who, Course({{-22, 0, 14}, {-22, 0, 40}}), recover);
      const bool reached = Reaches(w, *ai, 1, 25);
      EXPECT_EQ(reached, recover);
      if (recover) {
        EXPECT_GE(ai->recoveries, 1);
        EXPECT_EQ(ai->respawns, 0) << "backing off was enough";
      } else {
        EXPECT_LT(glm::distance(car->transform().position(), Vec3(0, 0.84f, 0)), 6) << "stuck at the wall";
      }
    }
  }
}

// Pressing on a car it has caught (a chaser on its quarry, here a car parked against a wall) is not
// being stuck: the driver keeps pressing instead of backing off.
TEST(VehicleAiRecoveryTest, PressingOnAnotherCarIsNotBeingStuck) {
  VehicleWorld w;
  VehicleWorld::Box("Wall", {0, 1, 14}, {24, 2, 1});
  VehicleController* quarry = VehicleWorld::Car("Quarry", {0, 0, 10.5f}, 90);
  quarry->playerInput = false;
  VehicleController* chaser = VehicleWorld::Car("Chaser", {0, 0, -10}, 0);
  VehicleAiDriver* ai = Drive(chaser, Driver::Racer, Course({{0, 0, 30}, {0, 0, 60}}), true);
  w.Seconds(8);
  EXPECT_EQ(ai->recoveries, 0);
  EXPECT_EQ(ai->respawns, 0);
  EXPECT_GT(chaser->transform().position().z, 4) << "up against the quarry";
}

// On its roof the car cannot drive anywhere; it is put back on its wheels where it last was on the
// course (here, where it started), facing the waypoint, and drives on.
TEST(VehicleAiRecoveryTest, UpsideDownItRespawnsOnItsWheelsAndDrivesOn) {
  for (Driver who : {Driver::Racer, Driver::Autopilot}) {
    for (bool recover : {false, true}) {
      SCOPED_TRACE(std::string(Name(who)) + (recover ? ", recovering" : ", not recovering"));
      VehicleWorld w;
      VehicleController* car = VehicleWorld::Car("Car", {0, 0, 0}, 0);
      VehicleAiDriver* ai = Drive(car, who, Course({{30, 0, 30}, {30, 0, 60}}), recover);
      w.Steps(1);  // the driver notes where the car starts
      car->transform().SetPosition({0, 1.2f, 0});
      car->transform().SetEulerAngles({0, 0, 180});
      const bool reached = Reaches(w, *ai, 1, 15);
      EXPECT_EQ(reached, recover);
      if (recover) {
        EXPECT_EQ(ai->respawns, 1);
        EXPECT_GT(car->transform().up().y, 0.9f) << "on its wheels";
        EXPECT_EQ(car->wheelsOnGround(), 4);
      } else {
        EXPECT_LT(car->transform().up().y, 0) << "still on its roof";
      }
    }
  }
}

// Giving a waypoint up: stuck for good behind a pocket of walls, the car is put back at the last
// waypoint it reached after respawnAfter back-offs.
TEST(VehicleAiRecoveryTest, StuckForGoodItRespawnsAtTheLastWaypointReached) {
  for (Driver who : {Driver::Racer, Driver::Autopilot}) {
    SCOPED_TRACE(Name(who));
    VehicleWorld w;
    // a pocket open to the south: walls east, west and north of the car's path
    VehicleWorld::Box("North", {0, 1, 30}, {12, 2, 1});
    VehicleWorld::Box("East", {6, 1, 24}, {1, 2, 12});
    VehicleWorld::Box("West", {-6, 1, 24}, {1, 2, 12});
    VehicleController* car = VehicleWorld::Car("Car", {0, 0, 0}, 0);
    VehicleAiDriver* ai = Drive(car, who, Course({{0, 0, 10}, {0, 0, 60}}), true);
    ai->respawnAfter = 2;
    ASSERT_TRUE(Reaches(w, *ai, 1, 10));
    for (int i = 0; i < 60 * 50 && ai->respawns == 0; ++i) w.Steps(1);
    EXPECT_EQ(ai->respawns, 1);
    EXPECT_GE(ai->recoveries, 2);
    w.Steps(1);
    const Vec3 at = car->transform().position();
    EXPECT_NEAR(at.x, 0, 0.5f);
    EXPECT_NEAR(at.z, 10, 0.5f) << "at the waypoint it reached last";
  }
}

}  // namespace
}  // namespace torvane::platform::testing
