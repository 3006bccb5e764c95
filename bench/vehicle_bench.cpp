#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

#include "bench/counting_allocator.h"
#include "tests/support/all_types.h"
#include "tests/support/test_run.h"

// Bullet's own allocations are counted too.
using torvane::bench::g_allocations;
namespace {
void* BulletAllocate(std::size_t n) { return torvane::bench::CountedAllocate(n); }
void BulletFree(void* p) { torvane::bench::CountedFree(p); }
}  // namespace

namespace {

using namespace torvane::engine;
using torvane::platform::VehicleAiDriver;
using torvane::platform::VehicleController;
using torvane::platform::VehicleInput;
using torvane::platform::WaypointPath;

/// A small fixed-seed generator, so every run measures the same scene.
class Lcg {
 public:
  float Next(float lo, float hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  std::uint64_t state_ = 4242;
};

void StaticBox(const std::string& name, const Vec3& at, const Vec3& size) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetPosition(at);
  o->AddComponent<BoxCollider>()->SetSize(size);
}

/// A 200 m square ground and 299 boxes around a clear 80 m square in the middle, where the cars drive.
void Course() {
  StaticBox("Ground", {0, -0.5f, 0}, {200, 1, 200});
  Lcg rng;
  for (int i = 1; i < 300;) {
    const Vec3 at(rng.Next(-95, 95), 0, rng.Next(-95, 95));
    if (std::abs(at.x) < 45 && std::abs(at.z) < 45) continue;
    const Vec3 size(rng.Next(1, 6), rng.Next(1, 4), rng.Next(1, 6));
    StaticBox("Obstacle " + std::to_string(i++), {at.x, size.y / 2, at.z}, size);
  }
}

WaypointPath* Loop(const std::string& name, const Vec3& corner, float side) {
  GameObject* root = GameObject::Create(name);
  const Vec3 offsets[] = {{0, 0, 0}, {0, 0, side}, {side, 0, side}, {side, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    GameObject* wp = GameObject::Create(name + " " + std::to_string(i));
    wp->transform().SetParent(&root->transform(), false);
    wp->transform().SetLocalPosition(corner + offsets[i]);
  }
  return root->AddComponent<WaypointPath>();
}

VehicleController* Car(SceneFiles& files, const char* prefab, const Vec3& at) {
  GameObject* o = files.InstantiatePrefab(prefab);
  if (!o) return nullptr;
  o->transform().SetPosition(at + Vec3(0, 0.9f, 0));
  return o->GetComponent<VehicleController>();
}

// One frame of one fixed step in a level-like scene: 14 player vehicles hidden (the garage slots
// not chosen), 2 driven by held inputs, 3 by their AI drivers, 300 static colliders.
void BM_VehicleFixedStep(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  btAlignedAllocSetCustom(BulletAllocate, BulletFree);
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  Course();
  for (int i = 0; i < 14; ++i) {
    VehicleController* parked = Car(files, "vehicle", {-40.0f + 6.0f * static_cast<float>(i), 0, -40});
    if (!parked) {
      state.SkipWithError("the vehicle prefab does not load");
      return;
    }
    parked->gameObject()->SetActive(false);
  }
  std::vector<VehicleController*> driving;
  for (int i = 0; i < 2; ++i) {
    VehicleController* player = Car(files, "vehicle", {-20.0f + 40.0f * static_cast<float>(i), 0, 10});
    VehicleInput in;
    in.throttle = 0.6f;
    in.steer = i == 0 ? 0.4f : -0.4f;
    player->HoldInput(in);
    driving.push_back(player);
  }
  for (int i = 0; i < 3; ++i) {
    const Vec3 corner(-35.0f + 25.0f * static_cast<float>(i), 0, -30);
    VehicleController* racer = Car(files, "vehicle_ai", corner - Vec3(0, 0, 6));
    racer->GetComponent<VehicleAiDriver>()->path = Loop("Loop " + std::to_string(i), corner, 20);
    driving.push_back(racer);
  }
  for (int i = 0; i < 300; ++i) world.RunFrame(World::kFixedDeltaTime);  // settle, reach steady state

  const std::uint64_t before = g_allocations.load();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    world.RunFrame(World::kFixedDeltaTime);
    ++steps;
  }
  state.counters["allocs/step"] =
      steps ? static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps) : 0.0;
  double kmh = 0;
  for (const VehicleController* v : driving) kmh += v->speedKmh() / static_cast<double>(driving.size());
  state.counters["mean km/h"] = kmh;  // the cars are really driving
  state.counters["static"] = static_cast<double>(physics.staticCount());
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}
BENCHMARK(BM_VehicleFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

namespace {
const bool kTypesRegistered = torvane::testing::RegisterAllTypes();
// A benchmark program is one run of the game.
torvane::testing::TestRun kRun;
}  // namespace
