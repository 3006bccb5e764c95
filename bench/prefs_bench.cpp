#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/log/log.h"
#include "engine/prefs/sqlite_preferences.h"
#include "bench/bench_main.h"

namespace {

namespace fs = std::filesystem;
using torvane::engine::SqlitePreferences;

// Runs in TMPDIR: point it at the disk the game would use to measure real fsyncs.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "torvane-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::unique_ptr<SqlitePreferences> OpenOrSkip(benchmark::State& state, const BenchDir& dir) {
  auto store = SqlitePreferences::Open(dir.path());
  if (!store) state.SkipWithError("cannot open the store");
  return store;
}

void BM_SetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrSkip(state, dir);
  if (!store) return;
  for (int i = 0; i < 200; ++i) store->SetInt("filler" + std::to_string(i), i);
  store->Save();
  int32_t value = 0;
  for (auto _ : state) store->SetInt("TotalCoins", ++value);
}
BENCHMARK(BM_SetInt);

// After a Save the next writes reuse the log file's space instead of growing it.
void BM_SetIntAfterSave(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrSkip(state, dir);
  if (!store) return;
  int32_t value = 0;
  for (int i = 0; i < 1000; ++i) store->SetInt("TotalCoins", ++value);
  store->Save();
  for (auto _ : state) store->SetInt("TotalCoins", ++value);
}
BENCHMARK(BM_SetIntAfterSave)->Iterations(900)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SetString(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrSkip(state, dir);
  if (!store) return;
  // The value must change: SQLite skips the page write when a row is rewritten unchanged.
  const std::string cars[] = {"RallyRed", "DesertBlue"};
  size_t n = 0;
  for (auto _ : state) store->SetString("SelectedCar", cars[++n % 2]);
}
BENCHMARK(BM_SetString);

void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrSkip(state, dir);
  if (!store) return;
  store->SetInt("TotalCoins", 42);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("TotalCoins"));
}
BENCHMARK(BM_GetInt);

// One Save after the few writes a level end makes.
void BM_Save(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrSkip(state, dir);
  if (!store) return;
  int32_t value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store->SetInt("TotalCoins", ++value);
    store->SetInt("LevelsWon", value);
    state.ResumeTiming();
    store->Save();
  }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()
