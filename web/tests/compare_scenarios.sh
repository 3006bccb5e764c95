#!/usr/bin/env bash
# Runs the scenario files with the desktop build and with the web build under node and compares
# what each file ended with and the closing line.
#   compare_scenarios.sh NATIVE_TORVANE WEB_TORVANE_JS SCENARIO...
# Exits 77 (skipped) when there is no web build.
set -uo pipefail
native="$1" web_js="$2"
shift 2
if [ ! -f "$web_js" ]; then
  echo "skipped: no web build at $web_js (scripts/setup-web.sh, then cmake --preset web && cmake --build --preset web)"
  exit 77
fi
if ! command -v node >/dev/null; then
  echo "skipped: node is not installed"
  exit 77
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$native" --scenario "$@" >"$out/native.txt" 2>"$out/native.err"
native_status=$?
node "$web_js" --scenario "$@" >"$out/web.txt" 2>"$out/web.err"
web_status=$?
# One "FILE: N passed, M failed" line per file and the closing total.
results() { grep -E '(^|: )[0-9]+ passed, [0-9]+ failed' "$1"; }
echo "desktop: $(tail -n 1 "$out/native.txt") (exit $native_status)"
echo "web:     $(tail -n 1 "$out/web.txt") (exit $web_status)"
if ! diff <(results "$out/native.txt") <(results "$out/web.txt") >"$out/diff.txt"; then
  echo "the web build's results differ from the desktop's (< desktop, > web):"
  cat "$out/diff.txt"
  echo "--- web stderr (last lines):"
  tail -n 20 "$out/web.err"
  exit 1
fi
if [ "$(tail -n 1 "$out/native.txt")" != "$(tail -n 1 "$out/web.txt")" ] || [ "$native_status" != "$web_status" ]; then
  echo "the closing lines or exit statuses differ"
  exit 1
fi
if ! results "$out/web.txt" >/dev/null; then
  echo "no results from either run"
  exit 1
fi
echo "same results on both"
