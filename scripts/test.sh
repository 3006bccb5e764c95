#!/usr/bin/env bash
# Installs what is missing, builds the dev preset (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
export SDL_AUDIODRIVER=dummy
ctest --preset dev -j "$(nproc)" "$@"
