#!/usr/bin/env bash
# Runs the game under Xvfb with software OpenGL and checks a screenshot of the menu and of a
# level: not blank, and the interface drawn on it.
#   screenshot_test.sh TORVANE SCREENSHOT_CHECK OUTPUT_DIR
set -euo pipefail
game=$1 check=$2 out=$3
assets="$(cd "$(dirname "$0")/../../assets" && pwd)"
rm -rf "$out"
mkdir -p "$out"
# Mesa and the X libraries keep a few allocations until exit; leak checks belong to our own tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

shoot() {  # NAME SECONDS ARGS...
  local name=$1 seconds=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --data-dir "$out/data-$name" --screenshot-after "$seconds" "$out/$name.png" "$@" >"$out/$name.log" 2>&1 || {
    echo "the game failed while taking $name:"; tail -20 "$out/$name.log"; return 1; }
}

status=0
if [ -f "$assets/scenes/MainMenu.scene.json" ]; then
  shoot menu 3 --scene MainMenu
  "$check" "$out/menu.png" --any-label || status=1
else
  echo "no menu scene in the assets: only the level is checked"
fi
# An established player starting the first level from the level list: the driving screen at once.
shoot level 4 --pref GameSession=3 --pref FromMenu=1 --scene SnowEnvironment
"$check" "$out/level.png" GAS BRAKE HOME || status=1
exit $status
