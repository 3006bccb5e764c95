#!/usr/bin/env bash
# Runs the render frame benchmark as a small machine sees it: 1280x720 under Xvfb with Mesa's
# software renderer, pinned to two cores. With a second build it runs that one first, so that
# before and after are measured in the same session.
#   scripts/render_bench.sh [CORES] [BASELINE_BENCH]
#   CORES: two core numbers for taskset (default 2,3); TORVANE_QUALITY picks the quality.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cores=${1:-2,3}
baseline=${2:-}
bench="$here/build/release/frontend/render_frame_bench"
run() {  # BENCH
  LP_NUM_THREADS=2 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy taskset -c "$cores" \
    xvfb-run -a -s "-screen 0 1280x720x24" "$1" --benchmark_counters_tabular=true
}
if [ -n "$baseline" ]; then
  echo "== before: $baseline"
  run "$baseline"
fi
echo "== after: $bench (quality ${TORVANE_QUALITY:-medium})"
run "$bench"
