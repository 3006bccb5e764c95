#!/usr/bin/env bash
# Fuzzes the scene and prefab file loader with libFuzzer for SECONDS (default 60), starting from
# the shipped scenes and prefabs. A finding stops the run with its input saved as
# build/fuzz/crash-*; replay one with `build/fuzz/fuzz/scene_fuzz build/fuzz/crash-...`.
#   scripts/fuzz.sh              one minute, as CI runs it
#   scripts/fuzz.sh 3600 4       an hour on four processes
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}"
corpus=build/fuzz/corpus
mkdir -p "$corpus"
cp assets/scenes/*.scene.json assets/prefabs/*.prefab.json "$corpus"/
cd build/fuzz
# Leaks in a refused file are findings too; the limits keep one input from hogging the machine.
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus)
if [ "$jobs" -gt 1 ]; then args=(-jobs="$jobs" -workers="$jobs" "${args[@]}"); fi
ASAN_OPTIONS=detect_leaks=1 ./fuzz/scene_fuzz "${args[@]}"
