#pragma once
// The OpenGL the front end draws with: 3.3 core through libepoxy on the desktop, OpenGL ES 3.0
// (WebGL 2) in the browser build, where the shaders are given as "#version 300 es".
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#define TORVANE_GLES 1
// ES has only the float form.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
#else
#include <epoxy/gl.h>
#endif
