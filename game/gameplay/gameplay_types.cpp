// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/gameplay/game_play_controller.h"
#include "game/gameplay/mission_open.h"
#include "game/gameplay/objective_panel_home.h"

namespace torvane::game {

void RegisterGameplayTypes() {
  engine::RegisterComponent<GamePlayController>("GamePlayController");
  engine::RegisterComponent<MissionOpen>("MissionOpen");
  engine::RegisterComponent<ObjectivePanelHome>("ObjectivePanelHome");
}

}  // namespace torvane::game
