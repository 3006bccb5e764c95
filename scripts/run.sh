#!/usr/bin/env bash
# Installs what is missing, builds the game (release preset, the torvane binary only) and starts it.
# Arguments are passed to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target torvane
exec build/release/torvane "$@"
