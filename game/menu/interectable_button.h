#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace torvane::game {

/// A pair of buttons that become clickable 4 s after their panel opens and are disabled again
/// as soon as it closes.
class InterectableButton : public engine::Component {
 public:
  engine::Ref<engine::Button> decline;
  engine::Ref<engine::Button> Accept;

  static constexpr double kDelaySeconds = 4;

  void OnEnable() override;
  void OnDisable() override;
  /// Makes both buttons clickable.
  void EnableButtons();

  static void Register(engine::TypeBuilder<InterectableButton>& t);

 private:
  void SetClickable(bool on);
};

}  // namespace torvane::game
