// What rests should cost nothing: the menu's steady frame, sleeping cars, sleeping bodies and their triggers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_clips.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "engine/ui/button.h"
#include "game/rewards/daily_reward_calendar.h"
#include "platform/ads/ad_network.h"
#include "platform/http/http_client.h"
#include "platform/vehicles/vehicle_controller.h"

#include "bench/counting_allocator.h"
#include "bench/bench_main.h"

using torvane::bench::g_allocations;

namespace {

using namespace torvane;
using namespace torvane::engine;

constexpr double kFrame = 1.0 / 60.0;

/// Allocations per iteration of the benchmark loop, counted from `before`.
void CountAllocations(benchmark::State& state, std::uint64_t before) {
  const std::uint64_t allocations = g_allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

/// What the host delivers from the outside services at the start of each frame.
class ServicePump final : public FrameSystem {
 public:
  void OnFrameStart() override {
    platform::ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime());
    platform::HttpClient::Current().Poll();
  }
};

/// One frame as the host runs it: the input's frame, then the world's.
void HostFrame(World& world) {
  Input::BeginFrame(kFrame);
  world.RunFrame(kFrame);
}

/// The real menu scene as an established player sees it after start-up, every level open.
void EnterMenu(World& world, SceneFiles& files) {
  Log::SetEchoToStderr(false);
  world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
  world.SetSceneSource(files.Source());
  PlayerPrefs::SetInt("freshinstall", 1);
  PlayerPrefs::SetInt("Privacy", 1);
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("IsFirstTime", 1);
  PlayerPrefs::SetInt("CoinBalance", 100);
  PlayerPrefs::SetInt("LevelCount", 16);
  world.LoadScene("MainMenu");
  world.RunFrame(0);
  // Today's reward taken and both of its panels closed, as the player does on coming in.
  for (game::DailyRewardCalendar* calendar : FindObjectsOfType<game::DailyRewardCalendar>()) {
    calendar->Claim();
    for (Button* close : {calendar->closeRewardButton.get(), calendar->closeButton.get()})
      if (close) close->Press();
  }
}

// A steady frame of the menu, past its opening tweens, with the pointer resting over the 3D view
// (0) or over a button of the menu (1).
void BM_MenuSteadyFrame(benchmark::State& state) {
  ServicePump pump;  // outlives the world, which calls its systems while it goes
  World world;
  world.AddSystem(&pump);
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  EnterMenu(world, files);
  if (world.activeSceneName() != "MainMenu") return state.SkipWithError("the menu scene did not load");
  for (int i = 0; i < 600; ++i) HostFrame(world);
  Input::SetMousePosition(state.range(0) == 0 ? Vec2(640, 300) : Vec2(100, 400));
  const bool overInterface = Input::IsPointerOverUIElement();
  if (overInterface != (state.range(0) == 1)) return state.SkipWithError("the pointer is not where it should be");
  const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
  std::int64_t allocatingFrames = 0;
  for (auto _ : state) {
    const std::uint64_t frameStart = g_allocations.load(std::memory_order_relaxed);
    HostFrame(world);
    allocatingFrames += g_allocations.load(std::memory_order_relaxed) != frameStart;
  }
  CountAllocations(state, before);
  // The connectivity probe's request every few seconds is the only frame that may allocate.
  state.counters["allocating_frames_per_min"] =
      static_cast<double>(allocatingFrames) * 3600.0 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["objects"] = static_cast<double>(world.objectCount());
  world.DestroyEverything();
}
BENCHMARK(BM_MenuSteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor: a frame of a world with nothing in it.
void BM_EmptyWorldFrame(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10; ++i) HostFrame(world);
  const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) HostFrame(world);
  CountAllocations(state, before);
}
BENCHMARK(BM_EmptyWorldFrame)->Unit(benchmark::kMicrosecond);

/// A flat floor of 400 m square, the only thing in a world of resting things.
void AddFloor() {
  GameObject* floor = GameObject::Create("Floor");
  floor->transform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
}

/// The grid point `i` of a square grid `spacing` apart, centred on the origin.
Vec3 GridPoint(int i, int count, float spacing, float height) {
  int side = 1;
  while (side * side < count) ++side;
  const float half = static_cast<float>(side - 1) * spacing / 2;
  return {static_cast<float>(i % side) * spacing - half, height, static_cast<float>(i / side) * spacing - half};
}

/// Runs 1/60 s frames until every listed body sleeps; false when one is still awake after a minute.
bool RunUntilAsleep(World& world, const std::vector<Rigidbody*>& bodies) {
  for (int frame = 0; frame < 3600; ++frame) {
    world.RunFrame(kFrame);
    bool awake = false;
    for (Rigidbody* rb : bodies) {
      const btRigidBody* b = bullet::Body(*rb);
      awake = awake || !b || b->isActive();
    }
    if (!awake && frame > 10) return true;
  }
  return false;
}

// A 1/60 s frame of a floor with Arg(0) of the game's cars parked on it, asleep: nobody drives them.
// Arg(0) = 0 is the floor alone, the floor a sleeping car's cost compares with.
void BM_SleepingCars(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  // the cars' loop sounds, as a desktop run loads them
  for (const char* clip : {"car_engine", "car_wind", "car_brake", "car_crash"}) AudioClips::Register(clip, 2.0);
  World world;
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  AddFloor();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < cars; ++i) {
    GameObject* car = files.InstantiatePrefab("vehicle");
    if (!car) return state.SkipWithError("the car prefab did not load");
    car->transform().SetPosition(GridPoint(i, cars, 8, 0.6f));
    car->GetComponent<platform::VehicleController>()->playerInput = false;
    bodies.push_back(car->GetComponent<Rigidbody>());
  }
  if (!RunUntilAsleep(world, bodies)) return state.SkipWithError("the parked cars did not fall asleep");
  const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) world.RunFrame(kFrame);
  CountAllocations(state, before);
  state.counters["cars"] = cars;
  world.DestroyEverything();
}
BENCHMARK(BM_SleepingCars)->Arg(0)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// One fixed step of a floor with Arg(0) crates resting on it asleep, each with a trigger volume
// around it (as pickups and mission gates have); Arg(0) = 0 is the floor alone.
void BM_SleepingBodiesWithTriggers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  AddFloor();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < count; ++i) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition(GridPoint(i, count, 4, 0.5f));
    crate->AddComponent<BoxCollider>();
    bodies.push_back(crate->AddComponent<Rigidbody>());
    GameObject* zone = GameObject::Create("Zone");
    zone->transform().SetParent(&crate->transform(), false);
    auto* trigger = zone->AddComponent<SphereCollider>();
    trigger->SetRadius(1.5f);
    trigger->SetIsTrigger(true);
  }
  if (!RunUntilAsleep(world, bodies)) return state.SkipWithError("the crates did not fall asleep");
  const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
  for (auto _ : state) world.RunFrame(World::kFixedDeltaTime);
  CountAllocations(state, before);
  state.counters["bodies"] = count;
  world.DestroyEverything();
}
BENCHMARK(BM_SleepingBodiesWithTriggers)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
