#pragma once
// The main of every benchmark program: one run of the game around all of its benchmarks.
#include <benchmark/benchmark.h>

#include "tests/support/all_types.h"
#include "tests/support/test_run.h"

#define TORVANE_BENCHMARK_MAIN()                          \
  int main(int argc, char** argv) {                       \
    torvane::test_support::RegisterAllTypes();                 \
    torvane::test_support::TestRun run;                        \
    benchmark::Initialize(&argc, argv);                   \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                  \
    benchmark::Shutdown();                                \
    return 0;                                             \
  }
