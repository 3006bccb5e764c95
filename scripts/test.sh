#!/usr/bin/env bash
# Builds and runs the tests.
#   scripts/test.sh            the dev preset (AddressSanitizer and UBSan) and every test, then a
#                              minute of fuzzing the scene loader (the fuzz preset, built with clang)
#   scripts/test.sh --quick    the release preset and its tests alone: no sanitizers, no fuzzing
# Other arguments go to ctest (scripts/test.sh -R prefs). TORVANE_SKIP_FUZZ=1 skips the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
if [ "${1:-}" = --quick ]; then
  quick=1
  shift
fi
jobs="${TORVANE_JOBS:-$(nproc)}"
if [ "$quick" = 1 ]; then
  preset=release
  echo "test.sh --quick: builds build/release and runs its tests."
  echo "  From scratch on 4 cores: 10 to 15 minutes to build and 2 to test; after a small change, a few minutes in all."
else
  preset=dev
  echo "test.sh: builds build/dev (sanitizers on) and runs every test, then builds build/fuzz and fuzzes for a minute."
  echo "  From scratch on 4 cores: 15 to 20 minutes for dev, 4 to 6 for its tests, about 10 for the fuzz build"
  echo "  and 1 of fuzzing; on a busy machine it can take over half an hour."
  echo "  scripts/test.sh --quick builds and tests the release build alone."
fi
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
export SDL_AUDIODRIVER=dummy
ctest --preset "$preset" -j "$jobs" "$@"
if [ "$quick" = 0 ] && [ "${TORVANE_SKIP_FUZZ:-0}" != 1 ]; then scripts/fuzz.sh 60; fi
