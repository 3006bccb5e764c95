# Settings of the WebAssembly build (the web preset); the desktop build never reads this file.
# The libraries come from scripts/setup-web.sh's cache, found through the toolchain's root path.

# libc++ 13's missing pieces (coroutines under their final names, bit_cast, floating-point
# from_chars), ahead of the system headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-compat)
# Our code throws and catches (missing services, bad files): wasm exceptions, which both
# Chromium and Node 20 run natively.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=4MB)
# clang 14 names the experimental coroutine header's use; it is what libc++ 13 has.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
# Emscripten would put its own old SDL 1 headers first; the front end uses SDL 2 from the cache.
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)
