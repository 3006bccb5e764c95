#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Switches between a cutscene's camera and the driving camera and HUD.
class DisabaleCutscene : public engine::Component {
 public:
  engine::Ref<engine::GameObject> drivingCamera, drivingHud, cutScene_Camera;

  void OnEnable() override;
  /// The end of the cutscene: the driving camera and HUD back.
  void HideCutsceneCam();

  static void Register(engine::TypeBuilder<DisabaleCutscene>& t);
};

}  // namespace torvane::game
