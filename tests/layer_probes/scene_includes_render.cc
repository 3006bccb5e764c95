// Compiled against the scene subsystem's include root by ctest `layers.upward_sublayer_include_fails`: it must not compile.
#include "engine/render/camera.h"
