#pragma once
// The garage's fourteen vehicles as the shipped gameplay prefab builds them, one at a time on a
// long flat ground, for measuring what each record does through the physics.
#include <cmath>
#include <string>

#include "engine/input/input.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/vehicle_controller.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {

inline constexpr int kGarageSlots = 14;

class GarageWorld : public ::testing::Test {
 protected:
  engine::World world;
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Install(world);
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  engine::GameObject* vehicles = nullptr;

  void SetUp() override {
    engine::Input::Reset();
    VehicleWorld::Ground("Ground", 6000);
    vehicles = files.InstantiatePrefab("gameplay_vehicles");
    ASSERT_NE(vehicles, nullptr);
  }
  void TearDown() override { engine::Input::Reset(); }

  /// The vehicle of garage slot `slot`, alone on the ground at `at` facing +z, settled on its wheels.
  VehicleController* Slot(int slot, engine::Vec3 at = {0, 0, -2800}) {
    for (std::size_t i = 0; i < vehicles->transform().childCount(); ++i)
      vehicles->transform().GetChild(i)->gameObject().SetActive(false);
    char name[16];
    std::snprintf(name, sizeof name, "Car%02d", slot + 1);
    engine::Transform* child = vehicles->transform().Find(name);
    if (!child) return nullptr;
    engine::GameObject& car = child->gameObject();
    car.transform().SetPosition(at + engine::Vec3(0, 0.9f, 0));
    car.transform().SetRotation(engine::Quat(1, 0, 0, 0));
    car.SetActive(true);
    auto* vehicle = car.GetComponent<VehicleController>();
    if (engine::Rigidbody* rb = vehicle->body()) {
      rb->SetVelocity({0, 0, 0});
      rb->SetAngularVelocity({0, 0, 0});
    }
    Seconds(0.5);
    return vehicle;
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(engine::World::kFixedDeltaTime);
  }
  void Seconds(double s) { Steps(static_cast<int>(s / engine::World::kFixedDeltaTime + 0.5)); }

  /// Degrees about y the car points, from +z toward +x.
  static float HeadingDegrees(const VehicleController& v) {
    const engine::Vec3 f = v.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  static float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }
};

}  // namespace torvane::platform::testing
