#!/usr/bin/env bash
# Installs what is missing, builds the dev preset (sanitizers on), runs every test, then fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
export SDL_AUDIODRIVER=dummy
ctest --preset dev -j "$(nproc)" "$@"
# One minute of fuzzing the scene and prefab loader (scripts/fuzz.sh); TORVANE_SKIP_FUZZ=1 skips it.
if [ "${TORVANE_SKIP_FUZZ:-0}" != 1 ]; then scripts/fuzz.sh 60; fi
