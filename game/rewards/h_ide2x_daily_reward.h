#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// On the doubled-daily-reward popup: the first time the popup opens in a menu visit it closes
/// the reward panel behind it and, 2.5 s later, itself.
class HIde2xDailyReward : public engine::Component {
 public:
  static constexpr double kHideAfterSeconds = 2.5;

  engine::Ref<engine::GameObject> panelReward;

  void OnEnable() override;
  /// Hides this popup.
  void HidePopup();

  static void Register(engine::TypeBuilder<HIde2xDailyReward>& t);

 private:
  bool shown_ = false;
};

}  // namespace torvane::game
