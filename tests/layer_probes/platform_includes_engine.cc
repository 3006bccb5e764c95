// Compiled against the platform's include root by ctest `layers.downward_include_compiles`.
#include "engine/scene/world.h"
