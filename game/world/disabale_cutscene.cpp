/*
 * Hands the view over between a cutscene and driving. Enabling the component hides the driving
 * camera and HUD, and HideCutsceneCam brings them back.
 */
#include "game/world/disabale_cutscene.h"

#include "engine/reflect/type_builder.h"

#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/world/world_support.h"

namespace torvane::game {

void DisabaleCutscene::OnEnable() {
  world::SetShown(drivingCamera, false);
  world::SetShown(drivingHud, false);
}

void DisabaleCutscene::HideCutsceneCam() {
  world::SetShown(drivingHud, true);
  world::SetShown(drivingCamera, true);
  // The cutscene camera is switched off here only when both preferences are 0; if either is set,
  // this method leaves it as it is.
  if (engine::PlayerPrefs::GetInt(keys::kFromMenu) == 0 && engine::PlayerPrefs::GetInt(keys::kFreeMode) == 0)
    world::SetShown(cutScene_Camera, false);
}

void DisabaleCutscene::Register(engine::TypeBuilder<DisabaleCutscene>& t) {
  t.Field("drivingCamera", &DisabaleCutscene::drivingCamera)
      .Field("drivingHud", &DisabaleCutscene::drivingHud)
      .Field("cutScene_Camera", &DisabaleCutscene::cutScene_Camera)
      .Op("HideCutsceneCam", &DisabaleCutscene::HideCutsceneCam);
}

}  // namespace torvane::game
