#!/usr/bin/env bash
# Builds the browser game (setting up the web toolchain first when needed) and serves it.
#   scripts/web.sh [--lan] [PORT]
# Serves on http://127.0.0.1:PORT/ (default 8080); --lan serves on every address of this machine,
# so a phone on the same network can open http://THIS-MACHINE'S-ADDRESS:PORT/.
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
if [ "${1:-}" = "--lan" ]; then host=0.0.0.0; shift; fi
port="${1:-8080}"
scripts/setup-web.sh
cmake --preset web >/dev/null
cmake --build --preset web
if [ "$host" = 0.0.0.0 ]; then
  echo "On a phone on the same network, open one of:" >&2
  for a in $(hostname -I 2>/dev/null); do case "$a" in *:*) ;; *) echo "  http://$a:$port/" >&2 ;; esac; done
fi
exec node web/tests/serve.mjs build/web/site "$port" "$host"
