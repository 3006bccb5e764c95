/*
 * Puts a car and a following camera in a simulated world and checks where the camera goes, how
 * wide it sees and which vehicle it picks. The fixture builds both and links them; the tests then
 * change inputs or settings, advance the world through w and read the camera's state. Positions
 * are mostly compared in the car's own frame, so a negative z means behind the car wherever it has
 * driven.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera.h"
#include "platform/vehicles/chase_camera.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

class ChaseCameraTest : public ::testing::Test {
 protected:
  ChaseCameraTest() {
    car = VehicleWorld::Car("Car", Vec3(0));
    GameObject* o = GameObject::Create("Main Camera");
    cam = o->AddComponent<engine::Camera>();
    chase = o->AddComponent<ChaseCamera>();
    chase->SetTarget(car->gameObject());
    // Gives the car and camera half a second to settle before a test starts.
    w.Seconds(0.5);
  }
  /// The camera's position in the car's frame (x right, z ahead).
  Vec3 InCarFrame() const { return glm::inverse(car->transform().rotation()) * (chase->transform().position() - car->transform().position()); }

  VehicleWorld w;
  VehicleController* car = nullptr;
  engine::Camera* cam = nullptr;
  ChaseCamera* chase = nullptr;
};

TEST_F(ChaseCameraTest, FollowsBehindTheCarAndAutoReverseWatchesFromTheFrontInReverse) {
  // No step runs before the checks, so Snap() alone must put the camera in place.
  chase->Snap();
  Vec3 at = InCarFrame();
  EXPECT_NEAR(at.z, -chase->distance, 0.1f);
  EXPECT_NEAR(at.y, chase->height, 0.2f);

  VehicleInput gas;
  gas.throttle = 1;
  car->HoldInput(gas);
  w.Seconds(3);
  at = InCarFrame();
  EXPECT_LT(at.z, -3) << "still behind at speed";
  EXPECT_LT(at.z, -chase->distance + 3);
  // the camera looks at the car
  const Vec3 toCar = glm::normalize(car->transform().position() - chase->transform().position());
  // A dot product above 0.95 means the view is within about 18 degrees of the car.
  EXPECT_GT(glm::dot(chase->transform().forward(), toCar), 0.95f);

  VehicleInput reverse;
  // Holding only the brake first stops the moving car, then drives it backwards; the gear check
  // confirms this before the camera is judged.
  reverse.brake = 1;
  car->HoldInput(reverse);
  w.Seconds(6);
  ASSERT_EQ(car->gearDirection(), -1);
  for (bool autoReverse : {false, true}) {
    chase->autoReverse = autoReverse;
    chase->Snap();
    if (autoReverse) EXPECT_GT(InCarFrame().z, 3) << "in front of a reversing car";
    else EXPECT_LT(InCarFrame().z, -3) << "behind, as when driving forward";
  }
}

TEST_F(ChaseCameraTest, ChangeModeStepsTheCounterAndCountThreeLeadsToTheOrbit) {
  // The count before the call picks the mode: 3 gives Orbit and moves on to 4, then 4 gives Chase
  // and wraps to 0.
  chase->modeSwitchCount = 3;
  chase->ChangeMode();
  EXPECT_EQ(chase->modeSwitchCount, 4);
  EXPECT_EQ(chase->mode, ChaseCamera::Mode::Orbit);
  // the orbit circles the standing car at its distance
  w.Seconds(0.5);
  const Vec3 before = InCarFrame();
  w.Seconds(3);
  const Vec3 after = InCarFrame();
  EXPECT_GT(glm::length(after - before), 1);
  // Height is left out, so only the radius of the circle is compared.
  EXPECT_NEAR(glm::length(Vec3(after.x, 0, after.z)), chase->distance, 0.5f);

  chase->ChangeMode();
  EXPECT_EQ(chase->modeSwitchCount, 0) << "wraps after the last mode";
  EXPECT_EQ(chase->mode, ChaseCamera::Mode::Chase);
}

TEST_F(ChaseCameraTest, FieldOfViewWidensWithSpeedAndNeverDropsBelowTheMinimum) {
  struct Case {
    float minFov;
    float kmh;
    float expected;
  } cases[] = {
      {55, 0, 55},
      {55, 150, 70},   // full speed: the maximum
      {90, 0, 90},     // a raised minimum above the maximum holds at any speed
      {90, 150, 90},
  };
  for (const Case& c : cases) {
    chase->minFieldOfView = c.minFov;
    // Speed is set again before each step so that it holds while the view adjusts. The cases share
    // one camera, so the third has to climb from about 70 to 90.
    for (int i = 0; i < 120; ++i) {
      car->SetSpeedKmh(c.kmh);
      w.Steps(1);
    }
    EXPECT_NEAR(cam->fieldOfView(), c.expected, 1.0f) << "min " << c.minFov << " at " << c.kmh << " km/h";
  }
}

TEST_F(ChaseCameraTest, SetTargetRunsTheHooksOfLiveOwnersWithTheNewTarget) {
  VehicleController* other = VehicleWorld::Car("Other Car", {10, 0, 0});
  GameObject* respawn = GameObject::Create("Respawn");
  auto* owner = respawn->AddComponent<engine::Component>();
  std::vector<GameObject*> seen;
  chase->AddTargetHook(*owner, [&](GameObject* t) { seen.push_back(t); });

  chase->SetTarget(other->gameObject());
  EXPECT_EQ(chase->target(), other->gameObject());
  chase->SetTarget(nullptr);
  // Clearing the target runs the hook too, with null.
  EXPECT_EQ(seen, (std::vector<GameObject*>{other->gameObject(), nullptr}));

  chase->SetTarget(other->gameObject());  // a live target, so the camera looks for none itself
  engine::Destroy(respawn);
  // The step lets the destruction take effect before the target changes again. The count stays at
  // 3: the other car, null, and the other car once more.
  w.Steps(1);
  chase->SetTarget(car->gameObject());
  EXPECT_EQ(seen.size(), 3u) << "the hook went with its owner";
}

TEST_F(ChaseCameraTest, WithoutALiveTargetItFollowsThePlayersActiveVehicle) {
  VehicleController* ai = VehicleWorld::Car("Rival", {20, 0, 0});
  // Marks this car as not driven by the player. It stays active throughout, so being active is not
  // enough to be chosen.
  ai->playerInput = false;
  chase->SetTarget(nullptr);
  car->gameObject()->SetActive(false);
  w.Steps(1);
  EXPECT_EQ(chase->target(), nullptr) << "an AI car is not the player's";
  car->gameObject()->SetActive(true);
  w.Steps(1);
  EXPECT_EQ(chase->target(), car->gameObject());
  VehicleController* next = VehicleWorld::Car("Next", {-20, 0, 0});
  // The old target still exists but is inactive, which is enough for the camera to look for
  // another on the next step.
  car->gameObject()->SetActive(false);  // the level switched vehicles
  w.Steps(1);
  EXPECT_EQ(chase->target(), next->gameObject());
}

}  // namespace
}  // namespace torvane::platform::testing
