#!/usr/bin/env bash
# Sets up the WebAssembly build on a Debian 12 machine: Emscripten, binaryen, Chromium and the
# browser driver from Debian and npm, and every C/C++ dependency built for wasm from the sources
# that Debian's source packages ship. Everything is built once into a cache outside the clone
# (TORVANE_WEB_CACHE, default ~/.cache/torvane-web); a second run only checks what is there.
# Then: cmake --preset web && cmake --build --preset web
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TORVANE_WEB_CACHE:-$HOME/.cache/torvane-web}"
jobs="${TORVANE_WEB_JOBS:-4}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
prefix="$cache/sysroot"
src="$cache/src"
mkdir -p "$prefix" "$src"

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# --- Debian packages -----------------------------------------------------------------------
"$root/scripts/setup.sh"
# The header-only libraries are copied from Debian's -dev packages (below).
packages=(emscripten binaryen chromium tcl dpkg-dev make brotli python3 libstb-dev libtinygltf-dev nlohmann-json3-dev libcli11-dev libglm-dev fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm: Debian's, unless the machine already has a node with its own npm.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
# apt-get source needs deb-src lines for the suites the machine already uses.
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup-web: adding deb-src entries" >&2
  "${as_root[@]}" tee /etc/apt/sources.list.d/torvane-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "setup-web: installing ${missing[*]:-(source lists)}" >&2
  "${as_root[@]}" apt-get update -qq >/dev/null
  [ ${#missing[@]} -eq 0 ] || "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- A private Emscripten configuration ----------------------------------------------------
# Debian's cache under /usr/share/emscripten is read-only; emcc writes system libraries into its
# cache on first use, so it gets a writable copy of its own.
em_config="$cache/emscripten_config"
if [ ! -f "$em_config" ]; then
  rm -rf "$cache/em_cache"
  if [ -d /usr/share/emscripten/cache ]; then cp -a /usr/share/emscripten/cache "$cache/em_cache"; else mkdir -p "$cache/em_cache"; fi
  chmod -R u+w "$cache/em_cache"
  # Debian's configuration freezes the cache; ours lets emcc build into its own copy.
  grep -v -e '^CACHE' -e '^FROZEN_CACHE' /usr/share/emscripten/.emscripten > "$em_config.tmp"
  echo "CACHE = '$cache/em_cache'" >> "$em_config.tmp"
  echo "NODE_JS = ['/usr/bin/node', '--no-experimental-fetch']" >> "$em_config.tmp"
  mv "$em_config.tmp" "$em_config"
fi
# Wrappers that run Debian's tools with that configuration; the web preset's toolchain file
# (cmake/web-toolchain.cmake) and the builds below use them.
mkdir -p "$cache/bin"
for tool in emcc em++ emar emranlib em-config emcmake emconfigure emmake emsize; do
  cat > "$cache/bin/$tool.tmp" <<WRAP
#!/bin/sh
EM_CONFIG='$em_config' NODE_PATH=/usr/share/nodejs exec /usr/bin/$tool "\$@"
WRAP
  chmod +x "$cache/bin/$tool.tmp" && mv "$cache/bin/$tool.tmp" "$cache/bin/$tool"
done
export PATH="$cache/bin:$PATH"

# --- Dependencies for wasm, from Debian's source packages ----------------------------------
# Emscripten's own downloaded ports are not used: every library comes from the sources Debian
# ships, built once into $prefix (a stamp per library records the version built).
fetch_source() {  # NAME -> prints the unpacked directory (Debian's patches applied)
  local name="$1" dir
  dir="$(ls -d "$src/$name"-*/ 2>/dev/null | head -n1 || true)"
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -qq "$name" >"$src/$name.log" 2>&1) || { cat "$src/$name.log" >&2; exit 1; }
    dir="$(ls -d "$src/$name"-*/ | head -n1)"
  fi
  echo "${dir%/}"
}
built() { [ -f "$prefix/.built-$1" ]; }
mark_built() { touch "$prefix/.built-$1"; }
cmake_dep() {  # NAME SOURCE_DIR [CMAKE ARGS...]
  local name="$1" dir="$2"; shift 2
  echo "setup-web: building $name for wasm" >&2
  rm -rf "$cache/build-$name"
  emcmake cmake -S "$dir" -B "$cache/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/build-$name.log" 2>&1 \
    || { tail -30 "$cache/build-$name.log" >&2; exit 1; }
  cmake --build "$cache/build-$name" -j "$jobs" >>"$cache/build-$name.log" 2>&1 \
    && cmake --install "$cache/build-$name" >>"$cache/build-$name.log" 2>&1 \
    || { tail -30 "$cache/build-$name.log" >&2; exit 1; }
  rm -rf "$cache/build-$name"
  mark_built "$name"
}

if ! built fmt; then
  cmake_dep fmt "$(fetch_source fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
fi
if ! built spdlog; then
  # Debian's source drops the bundled fmt; ours (above) is the same version the desktop uses.
  cmake_dep spdlog "$(fetch_source spdlog)" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
    -DSPDLOG_BUILD_TESTS=OFF -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
fi
if ! built bullet; then
  # Single precision, as Debian's desktop library: the same scenario results on both.
  cmake_dep bullet "$(fetch_source bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF
fi
if ! built recast; then
  cmake_dep recast "$(fetch_source recastnavigation)" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
fi
if ! built sqlite; then
  # The amalgamation is made by SQLite's own build (it needs tclsh); no threads in the browser.
  echo "setup-web: building sqlite for wasm" >&2
  dir="$(fetch_source sqlite3)"
  if [ ! -f "$dir/sqlite3.c" ]; then
    (cd "$dir" && ./configure >"$cache/sqlite-configure.log" 2>&1 && make -j "$jobs" sqlite3.c >>"$cache/sqlite-configure.log" 2>&1) \
      || { tail -30 "$cache/sqlite-configure.log" >&2; exit 1; }
  fi
  mkdir -p "$prefix/include" "$prefix/lib"
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$dir/sqlite3.c" -o "$cache/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/sqlite3.o"
  rm -f "$cache/sqlite3.o"
  cp "$dir/sqlite3.h" "$dir/sqlite3ext.h" "$prefix/include/"
  mark_built sqlite
fi
if ! built sdl2; then
  # SDL's own Emscripten drivers (video on a canvas, audio, joystick); threads stay off.
  cmake_dep sdl2 "$(fetch_source libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
fi
if ! built imgui; then
  # Sources only: the web front end compiles them with its GLES3 settings.
  dir="$(fetch_source imgui)"
  rm -rf "$prefix/imgui" && mkdir -p "$prefix/imgui/backends"
  cp "$dir"/imgui*.cpp "$dir"/imgui*.h "$dir"/imconfig.h "$dir"/imstb_*.h "$prefix/imgui/"
  cp "$dir"/backends/imgui_impl_opengl3* "$dir"/backends/imgui_impl_sdl.* "$prefix/imgui/backends/" 2>/dev/null || \
    cp "$dir"/backends/imgui_impl_opengl3* "$prefix/imgui/backends/"
  mark_built imgui
fi
if ! built headers; then
  # Header-only libraries, as the desktop build has them from Debian's -dev packages.
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  for h in nlohmann CLI glm stb; do
    [ -e "/usr/include/$h" ] && cp -a "/usr/include/$h" "$prefix/include/"
  done
  for c in nlohmann_json CLI11 glm; do cp -a "/usr/share/cmake/$c" "$prefix/share/cmake/"; done
  mark_built headers
fi
if ! built tinygltf; then
  # The vehicle models' loader: one header, as the desktop build has it.
  mkdir -p "$prefix/include" && cp /usr/include/tiny_gltf.h "$prefix/include/"
  mark_built tinygltf
fi

# --- The browser test's driver, from npm (it drives Debian's chromium; no browser download) --
if [ ! -d "$cache/node_modules/playwright-core" ]; then
  echo "setup-web: installing playwright-core" >&2
  (cd "$cache" && [ -f package.json ] || echo '{"private":true}' > "$cache/package.json"
   cd "$cache" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --silent --no-audit --no-fund playwright-core@1 >&2)
fi
echo "setup-web: ready in $cache (cmake --preset web && cmake --build --preset web)" >&2
