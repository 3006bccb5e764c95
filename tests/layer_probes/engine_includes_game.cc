// Compiled against the engine's include root by ctest `layers.upward_include_fails`: it must not compile.
#include "game/gameplay/game_play_controller.h"
