# The WebAssembly build: Debian's Emscripten, run through the wrappers and with the libraries that
# scripts/setup-web.sh builds into its cache (TORVANE_WEB_CACHE, default ~/.cache/torvane-web).
if(DEFINED ENV{TORVANE_WEB_CACHE})
  set(TORVANE_WEB_CACHE "$ENV{TORVANE_WEB_CACHE}" CACHE PATH "")
else()
  set(TORVANE_WEB_CACHE "$ENV{HOME}/.cache/torvane-web" CACHE PATH "")
endif()
if(NOT EXISTS "${TORVANE_WEB_CACHE}/emscripten_config")
  message(FATAL_ERROR "No web toolchain in ${TORVANE_WEB_CACHE}: run scripts/setup-web.sh first")
endif()
# Debian's emcc reads its read-only configuration unless told otherwise, also at configure time.
set(ENV{EM_CONFIG} "${TORVANE_WEB_CACHE}/emscripten_config")
set(ENV{NODE_PATH} "/usr/share/nodejs")
set(ENV{PATH} "${TORVANE_WEB_CACHE}/bin:$ENV{PATH}")
set(CMAKE_C_COMPILER "${TORVANE_WEB_CACHE}/bin/emcc")
set(CMAKE_CXX_COMPILER "${TORVANE_WEB_CACHE}/bin/em++")
set(CMAKE_AR "${TORVANE_WEB_CACHE}/bin/emar" CACHE FILEPATH "")
set(CMAKE_RANLIB "${TORVANE_WEB_CACHE}/bin/emranlib" CACHE FILEPATH "")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "${TORVANE_WEB_CACHE}/sysroot")
list(APPEND CMAKE_PREFIX_PATH "${TORVANE_WEB_CACHE}/sysroot")
# Node 20's own fetch breaks how 3.1.6 loads its wasm under node.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch)
