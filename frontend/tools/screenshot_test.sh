#!/usr/bin/env bash
# Runs the game under Xvfb with software OpenGL at 1280x720 and checks a screenshot of the menu,
# the garage, each environment and free roam: not blank, the interface drawn on it, and each
# picture different from the others. With TORVANE_UPDATE_SCREENSHOTS=1 the pictures are then
# copied to docs/screenshots for the README.
#   screenshot_test.sh TORVANE SCREENSHOT_CHECK OUTPUT_DIR
set -euo pipefail
game=$1 check=$2 out=$3
root="$(cd "$(dirname "$0")/../.." && pwd)"
assets="$root/assets"
rm -rf "$out"
mkdir -p "$out"
# Mesa and the X libraries keep a few allocations until exit; leak checks belong to our own tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

shoot() {  # NAME DATA SECONDS ARGS...
  local name=$1 data=$2 seconds=$3
  shift 3
  xvfb-run -a -s "-screen 0 1280x720x24" \
    "$game" --data-dir "$out/data-$data" --screenshot-after "$seconds" "$out/$name.png" "$@" >"$out/$name.log" 2>&1 || {
    echo "the game failed while taking $name:"; tail -20 "$out/$name.log"; return 1; }
}

# The window point at the middle of a label drawn in a screenshot (from its labels file).
label_at() {  # PNG TEXT
  awk -F'\t' -v want="$2" '$9 == want { printf "%d,%d\n", $1 + $3 / 2, $2 + $4 / 2; exit }' "$1.labels.tsv"
}

status=0
shots=()
if [ -f "$assets/scenes/MainMenu.scene.json" ]; then
  shoot menu menu 3 --scene MainMenu
  "$check" "$out/menu.png" --any-label || status=1
  shots+=(menu)
  # The garage: claim the day's reward first, so that its panel stays shut, then press GARAGE,
  # finding each button where the last picture drew it.
  shoot step-reward garage 3 --pref GameSession=3 --scene MainMenu
  claim=$(label_at "$out/step-reward.png" CLAIM)
  if [ -n "$claim" ]; then shoot step-claimed garage 4 --pref GameSession=3 --scene MainMenu --click "2.5,$claim"; fi
  shoot step-home garage 3 --pref GameSession=3 --scene MainMenu
  garage=$(label_at "$out/step-home.png" GARAGE)
  if [ -z "$garage" ]; then
    echo "no GARAGE button on the menu"; status=1
  else
    shoot garage garage 5 --pref GameSession=3 --scene MainMenu --click "2.5,$garage"
    "$check" "$out/garage.png" --any-label || status=1
    shots+=(garage)
  fi
else
  echo "no menu scene in the assets: only the levels are checked"
fi
# An established player starting a level from the level list: the driving screen at once.
for scene in SnowEnvironment ForestEnvironment DesertEnvironment FreeWorld; do
  name=$(echo "$scene" | sed 's/Environment//' | tr 'A-Z' 'a-z')
  shoot "$name" "$name" 4 --pref GameSession=3 --pref FromMenu=1 --scene "$scene"
  "$check" "$out/$name.png" HOME || status=1
  shots+=("$name")
done
# Each picture differs from every other: a scene that failed to show would repeat another.
for ((i = 0; i < ${#shots[@]}; ++i)); do
  args=()
  for ((j = i + 1; j < ${#shots[@]}; ++j)); do args+=(--differs-from "$out/${shots[j]}.png"); done
  [ ${#args[@]} -gt 0 ] && { "$check" "$out/${shots[i]}.png" "${args[@]}" || status=1; }
done
if [ "$status" = 0 ] && [ "${TORVANE_UPDATE_SCREENSHOTS:-0}" = 1 ]; then
  for s in "${shots[@]}"; do cp "$out/$s.png" "$root/docs/screenshots/$s.png"; done
  echo "copied ${#shots[@]} screenshots to docs/screenshots"
fi
exit $status
