// The gameplay scenes as they ship (terrain, barriers, scenery on the hills) beside the same
// scenes on the flat 1,200 m ground they had before, in the same run: the load, the navigation
// mesh's build and a steady frame with the player's car driving flat out and weaving.
//
// Argument 0 picks the scene (0 snow, 1 forest, 2 desert, 3 free roam); argument 1 is 1 for the
// scene as it ships, 0 for its flat floor.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"
#include "platform/tween/tween_runner.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

#include "bench/bench_main.h"

namespace {

using namespace torvane;
using namespace torvane::engine;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
struct Level {
  const char* scene;
  int level;  // -1: free roam
};
constexpr Level kLevels[] = {{"SnowEnvironment", 2}, {"ForestEnvironment", 11}, {"DesertEnvironment", 13}, {"FreeWorld", -1}};

/// The assets folder with each gameplay scene on the old flat ground: the shipped files, but for
/// the scenes' `/Ground`, which is the 1,200 m plane again. Made once per run.
const fs::path& FlatAssets() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "torvane-flat-levels-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fs::path();
    const fs::path out = fs::path(pattern) / "assets";
    const fs::path in = TORVANE_SOURCE_ASSETS;
    fs::create_directories(out / "scenes");
    for (const auto& entry : fs::directory_iterator(in))
      if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), out / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(in / "scenes")) {
      nlohmann::json scene = nlohmann::json::parse(std::ifstream(entry.path()));
      for (auto& o : scene["objects"])
        if (o.value("name", "") == "Ground")
          o = nlohmann::json::parse(R"({"name": "Ground", "components": [
                {"type": "MeshPrimitive", "fields": {"shape": "Plane", "size": [1200, 0, 1200], "overrideColor": true,
                                                      "color": "#e8eef5", "castShadows": false}},
                {"type": "MeshCollider", "fields": {"navigationStatic": true}}]})");
      std::ofstream(out / "scenes" / entry.path().filename()) << scene.dump();
    }
    return out;
  }();
  return root;
}

/// One gameplay scene entered as an established player's level (or free roam).
class LevelScene {
 public:
  LevelScene(const Level& level, bool shipped) : files_(shipped ? fs::path(TORVANE_SOURCE_ASSETS) : FlatAssets()), level_(level) {
    Log::SetEchoToStderr(false);
    platform::ads::AdNetwork::Reset();
    PlayerPrefs::Bind(&store_);
    platform::AnalyticsService::SetCurrent(&analytics_);
    platform::HttpClient::SetCurrent(&http_);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", level.level < 0 ? 1 : 0);
    PlayerPrefs::SetInt("LevelCount", std::max(level.level, 0));
    PlayerPrefs::SetInt("PlayingPlayedLevel", std::max(level.level, 0));
    PlayerPrefs::SetInt("CurrentSelectedLevel", std::max(level.level, 0));
    PhysicsWorld::Install(world_);
    NavMeshWorld::Install(world_);
    platform::TweenRunner::Install(world_);
    world_.SetBuildList({level.scene});
    world_.SetSceneSource(files_.Source());
  }
  ~LevelScene() {
    world_.DestroyEverything();
    PlayerPrefs::Bind(nullptr);
    platform::AnalyticsService::SetCurrent(nullptr);
    platform::HttpClient::SetCurrent(nullptr);
  }

  /// Loads (again) and runs the load frame with no time passing: creation and Start, no step.
  bool Load() {
    world_.LoadScene(level_.scene);
    world_.RunFrame(0);
    return world_.activeSceneName() == level_.scene;
  }
  /// The player's car, driven flat out with the wheel swinging slowly from side to side.
  platform::VehicleController* Drive() {
    car_ = nullptr;
    for (auto* v : FindObjectsOfType<platform::VehicleController>())
      if (v->playerInput && !v->GetComponent<platform::VehicleAiDriver>()) car_ = v;
    return car_;
  }
  void Frame() {
    if (car_) {
      car_->controlEnabled = true;
      car_->HoldInput({.throttle = 1, .steer = 0.4f * static_cast<float>(std::sin(world_.time() * 0.7))});
    }
    world_.RunFrame(kFrame);
  }
  World& world() { return world_; }

 private:
  MemoryPreferences store_;
  platform::AnalyticsService analytics_;
  platform::ScriptedHttpClient http_;
  SceneFiles files_;
  Level level_;
  World world_;
  platform::VehicleController* car_ = nullptr;
};

void Label(benchmark::State& state) {
  state.SetLabel(std::string(kLevels[state.range(0)].scene) + (state.range(1) ? " as shipped" : " on the flat floor"));
}

void Levels(benchmark::internal::Benchmark* b) {
  for (int scene = 0; scene < 4; ++scene)
    for (int shipped : {0, 1}) b->Args({scene, shipped});
}

// The first load of the scene in a fresh world: creation, Start and the navigation mesh's build,
// which the guidance asks for in the load frame.
void BM_LevelLoad(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<LevelScene>(kLevels[state.range(0)], state.range(1) != 0);
    state.ResumeTiming();
    if (!scene->Load()) return state.SkipWithError("the scene did not load");
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  Label(state);
}
BENCHMARK(BM_LevelLoad)->Apply(Levels)->Iterations(3)->Unit(benchmark::kMillisecond);

// The navigation mesh built again from the loaded scene (the settings alternate, so that the
// mesh of the same geometry is not reused).
void BM_LevelNavBuild(benchmark::State& state) {
  LevelScene scene(kLevels[state.range(0)], state.range(1) != 0);
  if (!scene.Load()) return state.SkipWithError("the scene did not load");
  NavMeshSettings settings;
  bool wider = false;
  for (auto _ : state) {
    settings.agentRadius = (wider = !wider) ? 0.55f : 0.5f;
    if (!NavMesh::Build(settings)) return state.SkipWithError("no navigation mesh");
  }
  Label(state);
}
BENCHMARK(BM_LevelNavBuild)->Apply(Levels)->Iterations(3)->Unit(benchmark::kMillisecond);

// A steady frame of 1/60 s while the player drives (two frames in three carry a fixed step).
void BM_LevelDrivingFrame(benchmark::State& state) {
  LevelScene scene(kLevels[state.range(0)], state.range(1) != 0);
  if (!scene.Load()) return state.SkipWithError("the scene did not load");
  if (!scene.Drive()) return state.SkipWithError("no player's car");
  for (int i = 0; i < 180; ++i) scene.Frame();  // under way
  for (auto _ : state) scene.Frame();
  Label(state);
}
BENCHMARK(BM_LevelDrivingFrame)->Apply(Levels)->Unit(benchmark::kMicrosecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
