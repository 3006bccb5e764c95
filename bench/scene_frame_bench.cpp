// The frame of a real gameplay scene, loaded through the scene files, with idle static props added.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/frame_profile.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"
#include "platform/tween/tween_runner.h"

#include "bench/bench_main.h"
#include "bench/lcg.h"

namespace {

using namespace torvane;
using namespace torvane::engine;

constexpr double kFrame = 1.0 / 60.0;

/// `count` boxes in groups of 50, as a level's fences and rocks are laid out, in the quarter of
/// the map away from the start points so they never touch what drives.
void AddProps(int count) {
  bench::Lcg rng(777);
  GameObject* group = nullptr;
  for (int i = 0; i < count; ++i) {
    if (i % 50 == 0) {
      group = GameObject::Create("Props" + std::to_string(i / 50));
      group->transform().SetPosition({rng.Next(50, 550), 0, rng.Next(50, 550)});
    }
    GameObject* o = GameObject::Create("Prop");
    o->transform().SetParent(&group->transform(), false);
    const Vec3 size(rng.Next(0.5f, 4), rng.Next(0.5f, 3), rng.Next(0.5f, 4));
    o->transform().SetLocalPosition({rng.Next(-40, 40), size.y / 2, rng.Next(-40, 40)});
    o->transform().SetLocalEulerAngles({0, rng.Next(0, 360), 0});
    o->AddComponent<BoxCollider>()->SetSize(size);
  }
}

/// The snow scene, level 0 of an established player, with the props added to the scene.
class GameplayScene {
 public:
  explicit GameplayScene(int props) : files_(TORVANE_SOURCE_ASSETS) {
    Log::SetEchoToStderr(false);
    platform::ads::AdNetwork::Reset();
    PlayerPrefs::Bind(&store_);
    platform::AnalyticsService::SetCurrent(&analytics_);
    platform::HttpClient::SetCurrent(&http_);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
    PlayerPrefs::SetInt("LevelCount", 0);
    PlayerPrefs::SetInt("PlayingPlayedLevel", 0);
    PlayerPrefs::SetInt("CurrentSelectedLevel", 0);
    physics_ = &PhysicsWorld::Install(world_);
    platform::TweenRunner::Install(world_);
    world_.SetBuildList({"SnowEnvironment"});
    SceneSource source = files_.Source();
    world_.SetSceneSource([source, props](const std::string& name) -> SceneCreator {
      SceneCreator scene = source(name);
      if (!scene) return {};
      return [scene, props] {
        scene();
        AddProps(props);
      };
    });
  }
  ~GameplayScene() {
    world_.DestroyEverything();
    PlayerPrefs::Bind(nullptr);
    platform::AnalyticsService::SetCurrent(nullptr);
    platform::HttpClient::SetCurrent(nullptr);
  }

  /// Loads (again) and runs the load frame with no time passing: creation and Start, no step.
  bool Load() {
    world_.LoadScene("SnowEnvironment");
    world_.RunFrame(0);
    return world_.activeSceneName() == "SnowEnvironment";
  }
  World& world() { return world_; }
  PhysicsWorld& physics() { return *physics_; }

 private:
  // Destroyed after the world, which still reaches them while it shuts down.
  MemoryPreferences store_;
  platform::AnalyticsService analytics_;
  platform::ScriptedHttpClient http_;
  SceneFiles files_;
  World world_;
  PhysicsWorld* physics_ = nullptr;
};

void Describe(benchmark::State& state, GameplayScene& scene) {
  state.counters["objects"] = static_cast<double>(scene.world().objectCount());
  state.counters["statics"] = static_cast<double>(scene.physics().staticCount());
  state.counters["bodies"] = static_cast<double>(scene.physics().bodyCount());
}

/// Where the measured first-step frames' time went, in percent (they are load frames).
void Shares(benchmark::State& state, const FrameProfile& profile) {
  state.counters["physics_%"] = 100 * profile.loading().Fraction(FrameShare::Physics);
  state.counters["logic_%"] = 100 * profile.loading().Fraction(FrameShare::Logic);
}

// A steady frame: 1/60 s, so two frames in three carry a fixed step, as the game runs.
void BM_GameplayFrame(benchmark::State& state) {
  GameplayScene scene(static_cast<int>(state.range(0)));
  if (!scene.Load()) return state.SkipWithError("the snow scene did not load");
  for (int i = 0; i < 180; ++i) scene.world().RunFrame(kFrame);  // past the level start
  for (auto _ : state) scene.world().RunFrame(kFrame);
  Describe(state, scene);
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The first frames of one fixed step each after the scene loaded: the time is the first one's,
// `worst_us` the slowest of the first five (on average), against which a steady step compares.
void BM_GameplayFirstStep(benchmark::State& state) {
  GameplayScene scene(static_cast<int>(state.range(0)));
  FrameProfile profile;
  double worstSum = 0;
  for (auto _ : state) {
    if (!scene.Load()) return state.SkipWithError("the snow scene did not load");
    double worst = 0;
    for (int step = 0; step < 5; ++step) {
      scene.world().SetProfile(step == 0 ? &profile : nullptr);
      const auto start = std::chrono::steady_clock::now();
      scene.world().RunFrame(World::kFixedDeltaTime);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (step == 0) state.SetIterationTime(seconds);
      worst = std::max(worst, seconds);
    }
    scene.world().SetProfile(nullptr);
    worstSum += worst;
  }
  Describe(state, scene);
  Shares(state, profile);
  state.counters["worst_us"] = worstSum * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_GameplayFirstStep)->Arg(0)->Arg(1000)->Arg(4000)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

// A steady frame of exactly one fixed step: the floor for the first one.
void BM_GameplaySteadyStep(benchmark::State& state) {
  GameplayScene scene(static_cast<int>(state.range(0)));
  if (!scene.Load()) return state.SkipWithError("the snow scene did not load");
  for (int i = 0; i < 150; ++i) scene.world().RunFrame(World::kFixedDeltaTime);
  for (auto _ : state) scene.world().RunFrame(World::kFixedDeltaTime);
  Describe(state, scene);
}
BENCHMARK(BM_GameplaySteadyStep)->Arg(0)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// A mission's targets set active at run time in the loaded snow level: Arg(0) boxes, laid out as
// AddProps lays them, under one inactive root that is activated, as a mission does when it starts.
// The time is the step in which they join the world; `steady_us` the step just before it, in the same
// iteration, with the targets inactive; `activation_us` the SetActive call within the time.
void BM_TargetsActivatedFirstStep(benchmark::State& state) {
  GameplayScene scene(0);
  if (!scene.Load()) return state.SkipWithError("the snow scene did not load");
  for (int i = 0; i < 150; ++i) scene.world().RunFrame(World::kFixedDeltaTime);
  GameObject* targets = GameObject::Create("Targets");
  targets->SetActive(false);
  {
    const std::size_t rootsBefore = scene.world().roots().size();
    AddProps(static_cast<int>(state.range(0)));
    // AddProps makes roots; gather them under the targets
    std::vector<GameObject*> made(scene.world().roots().begin() + static_cast<std::ptrdiff_t>(rootsBefore),
                                  scene.world().roots().end());
    for (GameObject* o : made) o->transform().SetParent(&targets->transform(), true);
  }
  double steadySum = 0, activationSum = 0;
  double leaveSum = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    targets->SetActive(false);
    scene.world().RunFrame(World::kFixedDeltaTime);
    leaveSum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    scene.world().RunFrame(World::kFixedDeltaTime);
    steadySum += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    targets->SetActive(true);
    const auto activated = std::chrono::steady_clock::now();
    activationSum += std::chrono::duration<double>(activated - start).count();
    scene.world().RunFrame(World::kFixedDeltaTime);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // the other way, when the mission ends: deactivated and a step
  state.counters["leave_us"] = leaveSum * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["activation_us"] = activationSum * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  Describe(state, scene);
  state.counters["steady_us"] = steadySum * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_TargetsActivatedFirstStep)->Arg(1000)->UseManualTime()->Iterations(30)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first load of the snow scene in a new world, as at each start of the game, with its
// navigation mesh: built (0), or from the cache a previous start left (1). `load_ms` beside
// `build_ms` in one run: the cost the cache saves, the floor the load keeps.
void BM_GameplayFirstLoadWithNavigation(benchmark::State& state) {
  const bool cached = state.range(0) == 1;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "torvane-bench-navcache";
  std::filesystem::remove_all(dir);
  auto loadOnce = [&](bool useCache, bool& fromCache) {
    GameplayScene scene(0);
    NavMeshWorld& nav = NavMeshWorld::Install(scene.world());
    if (useCache) nav.SetCacheFolder(dir);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = scene.Load();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fromCache = nav.lastFromCache();
    return ok ? seconds : -1.0;
  };
  bool fromCache = false;
  if (cached && loadOnce(true, fromCache) < 0) return state.SkipWithError("the snow scene did not load");
  for (auto _ : state) {
    const double seconds = loadOnce(cached, fromCache);
    if (seconds < 0) return state.SkipWithError("the snow scene did not load");
    if (fromCache != cached) return state.SkipWithError("the mesh did not come from where it should");
    state.SetIterationTime(seconds);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameplayFirstLoadWithNavigation)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

TORVANE_BENCHMARK_MAIN()

