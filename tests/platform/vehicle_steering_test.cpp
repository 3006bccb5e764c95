// Steering a person can do with keys, and a chase view that keeps the car in sight, measured
// through the physics on the garage's own vehicles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "platform/vehicles/chase_camera.h"
#include "tests/platform/garage_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::Input;
using engine::Key;
using engine::Vec3;

// A new player's street car, the fastest car and the truck.
constexpr int kSteeringSlots[] = {11, 10, 13};

class VehicleSteeringTest : public GarageWorld {
 protected:
  /// The car rolling straight at `kmh`, steered by nobody but the player.
  VehicleController* Rolling(int slot, float kmh) {
    VehicleController* car = Slot(slot);
    car->SetSpeedKmh(kmh);
    Steps(5);
    return car;
  }
};

TEST_F(VehicleSteeringTest, ATapOfAKeyAt60KmhTurnsTheCarAFewDegreesAndAHeldKeyFollowsABend) {
  for (int slot : kSteeringSlots) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    VehicleController* car = Rolling(slot, 60);
    const float start = HeadingDegrees(*car);
    Input::SetKey(Key::LeftArrow, true);
    Seconds(0.12);
    Input::SetKey(Key::LeftArrow, false);
    float widest = 0;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      widest = std::max(widest, std::fabs(Wrap(HeadingDegrees(*car) - start)));
    }
    EXPECT_GT(widest, 0.2f) << "the tap steers";
    EXPECT_LE(widest, 5.0f) << "a 0.12 s tap at 60 km/h";

    car = Rolling(slot, 60);
    Input::SetKey(Key::LeftArrow, true);
    Seconds(0.5);
    // The bend the car follows once the steering is in: distance over heading turned.
    const float h0 = HeadingDegrees(*car);
    const Vec3 p0 = car->transform().position();
    Seconds(0.5);
    const float turned = glm::radians(std::fabs(Wrap(HeadingDegrees(*car) - h0)));
    const float travelled = glm::length(car->transform().position() - p0);
    Input::SetKey(Key::LeftArrow, false);
    ASSERT_GT(turned, 0);
    const float radius = travelled / turned;
    EXPECT_GE(radius, 40) << "held Left for 1 s at 60 km/h";
    EXPECT_LE(radius, 80) << "held Left for 1 s at 60 km/h";
  }
}

// At motorway speed a line put wrong by a tap must be put right within a second or two of a
// held key, without a held key spinning the car.
TEST_F(VehicleSteeringTest, AtSpeedAHeldKeyTurnsTheCarEnoughToHoldARoadAndATapStaysSmall) {
  for (int slot : kSteeringSlots) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const float kmh = std::min(130.0f, 0.9f * Slot(slot)->maxSpeedKmh);
    VehicleController* car = Rolling(slot, kmh);
    float start = HeadingDegrees(*car);
    Input::SetKey(Key::RightArrow, true);
    Seconds(0.12);
    Input::SetKey(Key::RightArrow, false);
    Seconds(1);
    EXPECT_LE(std::fabs(Wrap(HeadingDegrees(*car) - start)), 2.0f) << "a 0.12 s tap at " << kmh << " km/h";

    car = Rolling(slot, kmh);
    start = HeadingDegrees(*car);
    Input::SetKey(Key::LeftArrow, true);
    Seconds(1);
    Input::SetKey(Key::LeftArrow, false);
    const float turned = std::fabs(Wrap(HeadingDegrees(*car) - start));
    EXPECT_GE(turned, 8.0f) << "Left held for 1 s at " << kmh << " km/h";
    EXPECT_LE(turned, 20.0f) << "Left held for 1 s at " << kmh << " km/h";
    EXPECT_GT(car->forwardSpeedKmh(), 0.8f * kmh) << "the car turned rather than slid";
  }
}

TEST_F(VehicleSteeringTest, KeysRampInAndCentreWhileAStickMapsDirectly) {
  VehicleController* car = Rolling(11, 10);
  const float share = car->playerSteerShare(car->forwardSpeedKmh() / 3.6f);
  // What the player holds in one frame reaches the wheels in the next frame's fixed step.
  Input::SetKey(Key::RightArrow, true);
  Steps(2);
  EXPECT_GT(car->steerInput, 0);
  EXPECT_LT(car->steerInput, 0.3f * share) << "a key's steering ramps in";
  Seconds(0.4);
  EXPECT_NEAR(car->steerInput, car->playerSteerShare(car->forwardSpeedKmh() / 3.6f), 0.02f);
  Input::SetKey(Key::RightArrow, false);
  Seconds(0.2);
  EXPECT_EQ(car->steerInput, 0) << "and centres once let go";

  Input::SetAxis("Horizontal", -0.5f);
  Steps(2);
  EXPECT_NEAR(car->steerInput, -0.5f * car->playerSteerShare(car->forwardSpeedKmh() / 3.6f), 0.02f)
      << "a stick's position is the steering at once";
  Input::SetAxis("Horizontal", 0);
  Steps(2);
  EXPECT_EQ(car->steerInput, 0);

  // Lock shrinks with speed for the player's controls.
  auto playerLock = [car](float kmh) { return car->playerSteerShare(kmh / 3.6f) * car->steerLock(kmh / 3.6f); };
  EXPECT_LT(playerLock(100), playerLock(30));
  EXPECT_LT(playerLock(150), playerLock(100));
}

TEST_F(VehicleSteeringTest, TheChaseViewKeepsTheCarsSizeAndFollowsItsHeadingAtEverySpeed) {
  VehicleController* car = Slot(10);
  engine::GameObject* o = engine::GameObject::Create("Main Camera");
  auto* cam = o->AddComponent<engine::Camera>();
  auto* chase = o->AddComponent<ChaseCamera>();
  chase->SetTarget(car->gameObject());
  chase->Snap();
  // The car's apparent size: its distance from the camera against the view's width there.
  auto apparentSize = [&] {
    const float d = glm::length(car->transform().position() - chase->transform().position());
    return 1.0f / (d * std::tan(glm::radians(cam->fieldOfView()) / 2));
  };
  auto lagDegrees = [&] {
    Vec3 f = chase->transform().forward();
    Vec3 h = car->transform().forward();
    return std::fabs(Wrap(glm::degrees(std::atan2(f.x, f.z) - std::atan2(h.x, h.z))));
  };
  Seconds(1);
  const float standing = apparentSize();
  for (float kmh : {20.0f, 60.0f, 120.0f, 180.0f}) {
    SCOPED_TRACE(std::to_string(kmh) + " km/h");
    car->SetSpeedKmh(kmh);
    VehicleInput cruise;
    cruise.throttle = 0.6f;
    car->HoldInput(cruise);
    Seconds(2);
    EXPECT_NEAR(apparentSize() / standing, 1.0f, 0.08f) << "the car keeps its size on screen";
    EXPECT_LT(lagDegrees(), 3) << "driving straight, the view looks along the heading";
    VehicleInput bend = cruise;
    bend.steer = 0.3f * car->playerSteerShare(car->forwardSpeedKmh() / 3.6f);
    car->HoldInput(bend);
    Seconds(2);
    EXPECT_NEAR(apparentSize() / standing, 1.0f, 0.08f);
    EXPECT_LT(lagDegrees(), 20) << "in a bend the view swings round after the car";
    car->ReleaseInput();
  }
}

}  // namespace
}  // namespace torvane::platform::testing
