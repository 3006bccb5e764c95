/*
 * Loads the VehicleTest scene from its file and runs its two cars side by side. The player's car,
 * on a held throttle, goes through a trigger box and then coasts into a solid one, while the AI
 * car follows its waypoint loop. The run ends with the AI's first lap, and the contacts logged on
 * the player's car are counted afterwards.
 */
#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/chase_camera.h"
#include "platform/vehicles/dashboard.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform {
namespace {

using engine::GameObject;

// The vehicle test scene as the shipped prefabs build it.
TEST(VehicleTestScene, PrefabCarsDriveLapAndTouchWhatTheSceneHolds) {
  engine::World world;
  engine::PhysicsWorld::Install(world);
  engine::SceneFiles files(TORVANE_SOURCE_ASSETS);
  engine::Log::Clear();
  ASSERT_TRUE(files.LoadInto("VehicleTest"));
  world.RunFrame(engine::World::kFixedDeltaTime);

  GameObject* player = GameObject::Find("Player Car");
  ASSERT_NE(player, nullptr);
  auto* car = player->GetComponent<VehicleController>();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->wheels().size(), 4u);
  // Attached before the first driven step, so the log covers the whole run.
  auto* carLog = player->AddComponent<testing::ContactLog>();
  auto* ai = GameObject::Find("AI Car")->GetComponent<VehicleAiDriver>();
  ASSERT_NE(ai, nullptr);
  ASSERT_NE(ai->path.get(), nullptr) << "the scene points the prefab's driver at its loop";
  EXPECT_FALSE(ai->GetComponent<VehicleController>()->playerInput);
  auto* chase = engine::FindObjectOfType<ChaseCamera>();
  ASSERT_NE(chase, nullptr);
  EXPECT_EQ(chase->target(), player);
  ASSERT_NE(Dashboard::Current(), nullptr);

  VehicleInput gas;
  gas.throttle = 1;
  car->HoldInput(gas);
  // At 50 steps a second this allows 30 s. The AI's lap ends the loop, so the player's car has to
  // reach both boxes within that lap.
  for (int i = 0; i < 50 * 30 && ai->lapsCompleted < 1; ++i) {
    // through the trigger box under power, then coasting into the solid box
    if (player->transform().position().z > 45) car->HoldInput(VehicleInput{});
    world.RunFrame(engine::World::kFixedDeltaTime);
  }
  EXPECT_EQ(ai->lapsCompleted, 1);

  int enters = 0, contacts = 0;
  for (const auto& e : carLog->events) {
    // Each comparison adds 0 or 1. Filtering by tag as well as kind keeps touches with other
    // objects out of the totals.
    enters += e.kind == "enter" && e.tag == engine::Tag("Checkpoint");
    contacts += e.kind == "contact" && e.tag == engine::Tag("Obstacles");
  }
  EXPECT_EQ(enters, 1) << "through the trigger box";
  EXPECT_EQ(contacts, 1) << "into the solid box";
  EXPECT_GE(car->crashCount(), 1);
}

}  // namespace
}  // namespace torvane::platform
