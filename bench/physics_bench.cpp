#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"
#include "bench/bench_main.h"
#include "bench/lcg.h"

namespace {

using namespace torvane::engine;

BoxCollider* StaticBox(const std::string& name, const Vec3& at, const Vec3& size) {
  GameObject* o = GameObject::Create(name);
  o->transform().SetPosition(at);
  auto* box = o->AddComponent<BoxCollider>();
  box->SetSize(size);
  box->navigationStatic = true;
  return box;
}

/// A 200 m x 200 m ground (top at y = 0) with `count` box obstacles scattered over it.
void Course(int count) {
  StaticBox("Ground", {0, -0.5f, 0}, {200, 1, 200});
  torvane::bench::Lcg rng(12345);
  for (int i = 1; i < count; ++i) {
    const Vec3 size(rng.Next(1, 8), rng.Next(1, 4), rng.Next(1, 8));
    StaticBox("Obstacle" + std::to_string(i), {rng.Next(-95, 95), size.y / 2, rng.Next(-95, 95)}, size);
  }
}

// One fixed step of a scene with 300 static boxes and a few bodies driving in circles on the ground.
void BM_FixedStep_300StaticBoxes(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  Course(300);
  const int movers = static_cast<int>(state.range(0));
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < movers; ++i) {
    GameObject* o = GameObject::Create("Mover" + std::to_string(i));
    o->transform().SetPosition({-90.0f + 20.0f * static_cast<float>(i), 1.0f, -97});
    if (i % 2) o->AddComponent<SphereCollider>();
    else o->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  double t = 0;
  // steer like cars: each keeps driving along a slowly turning heading
  physics.AddPreStepCallback([&](double dt) {
    t += dt;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      const float a = static_cast<float>(t * 0.5 + static_cast<double>(i));
      const Vec3 v = bodies[i]->velocity();
      bodies[i]->SetVelocity({8 * std::cos(a), v.y, 8 * std::sin(a)});
    }
  });
  for (int i = 0; i < 100; ++i) physics.OnFixedStep(World::kFixedDeltaTime);
  for (auto _ : state) physics.OnFixedStep(World::kFixedDeltaTime);
  state.counters["static"] = static_cast<double>(physics.staticCount());
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
}
BENCHMARK(BM_FixedStep_300StaticBoxes)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// A downward probe, as the path guidance makes twice per recomputation.
void BM_RaycastDown_300StaticBoxes(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  World world;
  PhysicsWorld::Install(world);
  Course(300);
  torvane::bench::Lcg rng(12345);
  std::vector<Vec3> origins;
  for (int i = 0; i < 256; ++i) origins.emplace_back(rng.Next(-95, 95), 50, rng.Next(-95, 95));
  RaycastHit hit;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    hits += Physics::Raycast(origins[i++ % origins.size()], {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit);
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastDown_300StaticBoxes)->Unit(benchmark::kMicrosecond);

// Building the navigation mesh of the 200 m course (done while a scene loads).
void BM_NavMeshBuild_200m(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  World world;
  Course(120);
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build());
}
BENCHMARK(BM_NavMeshBuild_200m)->Unit(benchmark::kMillisecond)->Iterations(3);

// One path query across the 200 m course with 120 obstacles, between fixed-seed random points.
void BM_PathQuery_200m(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  World world;
  Course(120);
  if (!NavMesh::Build()) {
    state.SkipWithError("the navigation mesh did not build");
    return;
  }
  torvane::bench::Lcg rng(12345);
  std::vector<std::pair<Vec3, Vec3>> queries;
  NavPath path;
  while (queries.size() < 128) {
    const Vec3 a(rng.Next(-95, 95), 0, rng.Next(-95, 95));
    const Vec3 b(rng.Next(-95, 95), 0, rng.Next(-95, 95));
    // long trips only, both ends on the ground
    if (glm::distance(a, b) > 80 && NavMesh::CalculatePath(a, b, path) && path.status == NavPathStatus::Complete)
      queries.emplace_back(a, b);
  }
  std::size_t i = 0, corners = 0;
  for (auto _ : state) {
    const auto& [a, b] = queries[i++ % queries.size()];
    NavMesh::CalculatePath(a, b, path);
    corners += path.corners.size();
  }
  state.counters["corners"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PathQuery_200m)->Unit(benchmark::kMicrosecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
