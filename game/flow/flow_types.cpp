// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/flow/fixed_frame_rate.h"
#include "game/flow/hide_logo.h"
#include "game/flow/loading.h"
#include "game/flow/loading_home.h"

namespace torvane::game {

void RegisterFlowTypes() {
  engine::RegisterComponent<HideLogo>("HideLogo");
  engine::RegisterComponent<FixedFrameRate>("FixedFrameRate");
  engine::RegisterComponent<Loading>("Loading");
  engine::RegisterComponent<LoadingHome>("LoadingHome");
}

}  // namespace torvane::game
