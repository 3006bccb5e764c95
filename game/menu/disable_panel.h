#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// An alert that closes itself 5.5 s after it opens.
class DisablePanel : public engine::Component {
 public:
  engine::Ref<engine::GameObject> disablePanelAlert;

  static constexpr double kCloseSeconds = 5.5;

  void OnEnable() override;
  /// Hides the alert.
  void DisPanel();

  static void Register(engine::TypeBuilder<DisablePanel>& t);
};

}  // namespace torvane::game
