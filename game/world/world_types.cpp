// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/world/player_vehicle_hooks.h"

namespace torvane::game {

void RegisterWorldTypes() {
  engine::RegisterComponent<PlayerVehicleHooks>("PlayerVehicleHooks");
}

}  // namespace torvane::game
