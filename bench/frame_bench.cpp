/*
 * Times one frame of a world with 2000 moving objects and reports the heap allocations per frame
 * beside it. The objects are built and run for 120 frames first, so setup stays out of both
 * figures. The allocation count is the difference of two readings of the global counter around the
 * timed loop, so an allocation by any thread in between is included.
 */
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "engine/scene/world.h"

#include "bench/counting_allocator.h"
#include "bench/bench_main.h"

using torvane::bench::g_allocations;

namespace {

using namespace torvane::engine;

/// A little per-frame work: turn, and drift along a bounded track.
class Drifter : public Component {
 public:
  float angle = 0;
  float speed = 90;
  float x = 0;
  float velocity = 1;
  void Update() override {
    const auto dt = static_cast<float>(Time::deltaTime());
    angle += speed * dt;
    if (angle >= 360) angle -= 360;
    x += velocity * dt;
    // Relies on a steady step: the next one must bring x back inside, or the sign flips again.
    if (x > 10 || x < -10) velocity = -velocity;
    Vec3 p = transform().localPosition();
    p.x = x;
    transform().SetLocalPosition(p);
  }
};

constexpr int kObjects = 2000;

void BM_RunFrame2000Objects(benchmark::State& state) {
  World world;
  // Forty groups of fifty: roots with children, as a level is laid out.
  for (int g = 0; g < kObjects / 50; ++g) {
    GameObject* group = GameObject::Create("Group");
    group->AddComponent<Drifter>();
    // Starts at 1 because the group itself is the first of its fifty.
    for (int i = 1; i < 50; ++i) {
      GameObject* o = GameObject::Create("Item");
      o->transform().SetParent(&group->transform(), false);
      o->AddComponent<Drifter>()->speed = static_cast<float>(i);
    }
  }
  for (int i = 0; i < 120; ++i) world.RunFrame(1.0 / 60);  // past every Start and into steady state

  const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) world.RunFrame(1.0 / 60);
  // Read before the counters are filled, as adding those can allocate too.
  const std::uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_RunFrame2000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
