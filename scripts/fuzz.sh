#!/usr/bin/env bash
# Fuzzes every asset loader (scenes, prefabs, materials, timelines, the tag list, sounds, textures,
# fonts, models) with libFuzzer for SECONDS (default 60), starting from the shipped files, small
# samples of the kinds whose files are large, and the inputs of past findings (fuzz/regressions/);
# what loads is created and run (fuzz/scene_fuzz.cpp). A finding stops the run with its input
# saved as build/fuzz/crash-* (or timeout-*, oom-*); replay one with
# `build/fuzz/fuzz/scene_fuzz build/fuzz/crash-...`, and keep it in fuzz/regressions/ once mended.
#   scripts/fuzz.sh              one minute, as CI runs it
#   scripts/fuzz.sh 3600 4       an hour on four processes (the long run before a release)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${2:-1}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-3}"
corpus=build/fuzz/corpus
mkdir -p "$corpus"
cp assets/scenes/*.scene.json assets/prefabs/*.prefab.json assets/materials/*.mat.json \
   assets/animations/*.anim.json assets/settings/tags.json "$corpus"/
cp assets/sprites/*.png assets/models/compact.gltf assets/models/police.gltf "$corpus"/
if [ -d fuzz/regressions ]; then find fuzz/regressions -type f -exec cp {} "$corpus"/ \;; fi
# Small samples of sound and font (the shipped ones are too long to mutate quickly) and a GLB.
python3 scripts/fuzz_seeds.py "$corpus" assets/models/police.gltf
cd build/fuzz
# Leaks in a refused file are findings too; the limits keep one input from hogging the machine.
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus)
if [ "$jobs" -gt 1 ]; then args=(-jobs="$jobs" -workers="$jobs" "${args[@]}"); fi
ASAN_OPTIONS=detect_leaks=1 ./fuzz/scene_fuzz "${args[@]}"
