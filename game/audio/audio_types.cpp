// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/audio/car_sounds_disabale.h"
#include "game/audio/sound_manager.h"

namespace torvane::game {

void RegisterAudioTypes() {
  engine::RegisterComponent<CarSoundsDisabale>("CarSoundsDisabale");
  engine::RegisterComponent<SoundManager>("SoundManager");
}

}  // namespace torvane::game
