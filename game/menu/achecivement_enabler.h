#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// On the stage-2 achievement panel: while it is up the daily-reward panel stays closed.
class AchecivementEnabler : public engine::Component {
 public:
  /// Hides the menu's daily-reward panel.
  void OnEnable() override;

  static void Register(engine::TypeBuilder<AchecivementEnabler>& t);
};

}  // namespace torvane::game
