// Compiled against the world subsystem's include root by ctest `layers.downward_sublayer_include_compiles`.
#include "game/gameplay/game_play_controller.h"
