/*
 * Measures what scene files cost to parse, check, instantiate and unload, using scenes generated
 * as JSON in temporary folders. Each benchmark builds its fixture first, then reads it through a
 * SceneFiles object, and the lifetime of that object decides what is measured: one made inside the
 * loop starts with nothing parsed, one made before the loop keeps its parsed files. The loading
 * calls are given no world, yet their objects are counted and destroyed through the local World,
 * so that is declared before them. Fixtures remove their folders when they go out of scope, early
 * error returns included.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "bench/bench_main.h"

namespace {

namespace fs = std::filesystem;
using namespace torvane::engine;

// The name list passed to Enum in Register follows this order, so a new or moved enumerator has to
// be changed in both places.
enum class Kind { Static, Moving, Pickup };

/// A component with the usual mix of fields a level object carries.
class BenchBody : public Component {
 public:
  float speed = 0;
  Vec3 offset{0, 0, 0};
  std::string label;
  Color tint;
  Kind kind = Kind::Static;
  Ref<GameObject> next;
  static void Register(TypeBuilder<BenchBody>& t) {
    t.Field("speed", &BenchBody::speed)
        .Field("offset", &BenchBody::offset)
        .Field("label", &BenchBody::label)
        .Field("tint", &BenchBody::tint)
        .Enum("kind", &BenchBody::kind, {"Static", "Moving", "Pickup"})
        .Field("next", &BenchBody::next);
  }
};
// Runs during static initialisation, so the type name used in the JSON is registered before a
// benchmark loads a file.
const bool kRegistered = RegisterComponent<BenchBody>("BenchBody");

constexpr int kGroups = 20;
constexpr int kPlainPerGroup = 89;
constexpr int kCratesPerGroup = 5;  // two objects each: 20 * (1 + 89 + 10) = 2,000 objects

/// A scene of 2,000 objects in a temporary assets folder: groups of items that reference the next
/// item forward, and crate prefab instances with an override.
class BigScene {
 public:
  BigScene() {
    std::string pattern = (fs::temp_directory_path() / "torvane-scene-bench-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, hence the writable buffer. On failure root_
    // stays empty, which is what ok() reports, and no file is written.
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    fs::create_directories(assets() / "scenes");
    fs::create_directories(assets() / "prefabs");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // Crate and Lid point at each other, which makes the references a cycle: neither can be
    // resolved merely by creating the objects in order.
    std::ofstream(assets() / "prefabs" / "crate.prefab.json") << R"({ "prefab": "crate", "root": { "name": "Crate",
      "components": [ { "type": "BenchBody", "fields": { "label": "crate", "kind": "Pickup", "next": "/Lid" } } ],
      "children": [ { "name": "Lid", "position": [0, 0.5, 0],
                      "components": [ { "type": "BenchBody", "fields": { "next": "/" } } ] } ] } })";
    std::string s = "{ \"scene\": \"Big\", \"objects\": [\n";
    for (int g = 0; g < kGroups; ++g) {
      s += fmt::format(R"(  {{ "name": "Group{}", "position": [{}, 0, 0], "components": [ {{ "type": "BenchBody" }} ], "children": [)", g, g * 10);
      s += "\n";
      for (int i = 0; i < kPlainPerGroup; ++i) {
        // In group 3, Item0 points to /Group3/Item1, an object that comes later in the file, while
        // the last one, Item88, points back to /Group3.
        const std::string next = i + 1 < kPlainPerGroup ? fmt::format("/Group{}/Item{}", g, i + 1) : fmt::format("/Group{}", g);
        // Doubled braces are fmt's escape for literal ones. The yaw wraps below 360: item 60 gives
        // 420 % 360 = 60. Every item ends with a comma because crates follow in the same array, so
        // kCratesPerGroup must stay at least 1 for the JSON to be valid.
        s += fmt::format(
            R"(    {{ "name": "Item{}", "tag": "Coin", "position": [{}, 1.5, {}], "rotation": [0, {}, 0], "scale": [1, 1, 1],)"
            R"( "components": [ {{ "type": "BenchBody", "fields": {{ "speed": {}, "offset": [0.5, 0, 0.25], "label": "item {}",)"
            R"( "tint": "#ff8800ff", "kind": "Moving", "next": "{}" }} }} ] }},)",
            i, i, g, i * 7 % 360, i * 0.5, i, next);
        s += "\n";
      }
      for (int c = 0; c < kCratesPerGroup; ++c) {
        // The override is keyed by child name, then component type, then field, so Crate3 gets
        // speed 3 on its Lid only. The last crate closes the array and takes no comma.
        s += fmt::format(R"(    {{ "prefab": "crate", "name": "Crate{}", "position": [{}, 0, 2], "overrides": {{ "Lid": {{ "BenchBody": {{ "speed": {} }} }} }} }}{})",
                         c, c * 2, c, c + 1 < kCratesPerGroup ? "," : "");
        s += "\n";
      }
      s += g + 1 < kGroups ? "  ] },\n" : "  ] }\n";
    }
    s += "] }\n";
    std::ofstream(assets() / "scenes" / "Big.scene.json") << s;
    // Counts the scene text alone; the prefab file is not included.
    bytes_ = s.size();
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~BigScene() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  // With an empty root_ this would be the relative path "assets", so callers check ok() first.
  fs::path assets() const { return root_ / "assets"; }
  bool ok() const { return !root_.empty(); }
  std::size_t bytes() const { return bytes_; }

 private:
  fs::path root_;
  std::size_t bytes_ = 0;
};

// Reads the world as it is now, so it suits a benchmark that leaves its world alone. The loading
// benchmarks empty theirs in each iteration and save the count beforehand.
void Report(benchmark::State& state, const World& world, const BigScene& scene) {
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.counters["file_kB"] = static_cast<double>(scene.bytes()) / 1024.0;
}

// Parse, check, create and activate, from a fresh cache: the first load of a level.
void BM_LoadSceneFirstTime(benchmark::State& state) {
  BigScene scene;
  if (!scene.ok()) return state.SkipWithError("cannot make a temporary folder");
  World world;
  std::size_t objects = 0;
  for (auto _ : state) {
    // A new object per iteration means no parsed file carries over. It is destroyed at the end of
    // the loop body, after timing resumes, so freeing its cache is part of the measured time.
    SceneFiles files(scene.assets());
    if (!files.LoadInto("Big")) return state.SkipWithError("the scene did not load");
    state.PauseTiming();
    // The count has to be taken before the world is emptied; both happen with the timer paused, so
    // unloading is not measured.
    objects = world.objectCount();
    world.DestroyEverything();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["file_kB"] = static_cast<double>(scene.bytes()) / 1024.0;
}
BENCHMARK(BM_LoadSceneFirstTime)->Unit(benchmark::kMillisecond);

// The same level again: files already parsed and expanded.
void BM_LoadSceneAgain(benchmark::State& state) {
  BigScene scene;
  if (!scene.ok()) return state.SkipWithError("cannot make a temporary folder");
  World world;
  SceneFiles files(scene.assets());
  // Fills the cache before timing starts, and `files` outlives the loop to keep it. A truthy
  // result carries the text of the problem.
  if (auto problem = files.Validate("Big")) return state.SkipWithError(problem->c_str());
  std::size_t objects = 0;
  for (auto _ : state) {
    if (!files.LoadInto("Big")) return state.SkipWithError("the scene did not load");
    state.PauseTiming();
    objects = world.objectCount();
    world.DestroyEverything();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadSceneAgain)->Unit(benchmark::kMillisecond);

// Parsing and checking alone, with nothing created.
void BM_ValidateSceneFirstTime(benchmark::State& state) {
  BigScene scene;
  if (!scene.ok()) return state.SkipWithError("cannot make a temporary folder");
  World world;
  for (auto _ : state) {
    SceneFiles files(scene.assets());
    // The test is the reverse of the one for LoadInto: here a truthy result means failure.
    if (files.Validate("Big")) return state.SkipWithError("the scene is not valid");
  }
  Report(state, world, scene);
}
BENCHMARK(BM_ValidateSceneFirstTime)->Unit(benchmark::kMillisecond);

// A run-time spawn of a cached prefab.
void BM_InstantiatePrefab(benchmark::State& state) {
  BigScene scene;
  if (!scene.ok()) return state.SkipWithError("cannot make a temporary folder");
  World world;
  SceneFiles files(scene.assets());
  int n = 0;
  for (auto _ : state) {
    if (!files.InstantiatePrefab("crate")) return state.SkipWithError("the prefab did not load");
    // Empties the world every 1000 spawns, off the clock, so it never holds more than 1000 crates
    // of two objects each and a long run does not measure an ever larger world.
    if (++n == 1000) {
      state.PauseTiming();
      world.DestroyEverything();
      n = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_InstantiatePrefab)->Unit(benchmark::kMicrosecond);

/// N plain objects as the scene's roots, or as the children of one root.
class FlatScene {
 public:
  FlatScene(int n, bool nested) {
    std::string pattern = (fs::temp_directory_path() / "torvane-flat-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    fs::create_directories(root_ / "scenes");
    std::string objects;
    // The comma goes before each object except the first, so n = 2 yields O0,O1 with no trailing
    // comma.
    for (int i = 0; i < n; ++i) objects += fmt::format(R"({}{{ "name": "O{}", "position": [{}, 0, 0] }})", i ? "," : "", i, i);
    // The nested form adds one object, Root, above the n others. Here the temporary folder is
    // itself the assets folder.
    std::ofstream(root_ / "scenes" / "Flat.scene.json")
        << (nested ? R"({ "objects": [ { "name": "Root", "children": [)" + objects + "] } ] }"
                   : R"({ "objects": [)" + objects + "] }");
  }
  ~FlatScene() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  const fs::path& assets() const { return root_; }

 private:
  fs::path root_;
};

// Loading and unloading N objects, all roots or all children of one: objects per second stays
// flat as N grows when both cost O(N).
void BM_LoadAndUnloadFlatScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FlatScene scene(n, state.range(1) != 0);
  World world;
  SceneFiles files(scene.assets());
  // Parsing is done here, ahead of the loop, so its cost does not blur how creation and
  // destruction grow with n.
  if (auto problem = files.Validate("Flat")) return state.SkipWithError(problem->c_str());
  for (auto _ : state) {
    if (!files.LoadInto("Flat")) return state.SkipWithError("the scene did not load");
    // Unloading stays on the clock here, unlike in the benchmarks above, because its growth is
    // part of what is compared.
    world.DestroyEverything();
  }
  // Gives the items-per-second figure: 10 iterations of 25,000 objects count as 250,000 items.
  // Root is left out in the nested case.
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["objects"] = n;
}
// The product of four sizes and two layouts gives eight runs; the second argument selects the
// nested layout when it is 1.
BENCHMARK(BM_LoadAndUnloadFlatScene)
    ->ArgsProduct({{25'000, 50'000, 100'000, 200'000}, {0, 1}})
    ->ArgNames({"objects", "nested"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
