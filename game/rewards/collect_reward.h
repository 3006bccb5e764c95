#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A lucky box of a level: driving into it halts the vehicle, opens the box after 2 s and
/// offers its reward (`rewardID`, read by HideThisPanel's grant) for a rewarded advert. Its
/// object carries an Animator whose opening timeline calls `enableRewardedPopup`.
class CollectReward : public engine::Component {
 public:
  static constexpr double kOpenDelaySeconds = 2.0;
  /// The opening timeline played by the box's animator.
  static constexpr const char* kOpeningTimeline = "lucky_box_open";

  /// The box itself, hidden when it has opened.
  engine::Ref<engine::GameObject> RewardBox;
  /// Shown in the gameplay controller's reward-info label.
  std::string rewardInfo;
  int rewardID = 0;

  void OnTriggerEnter(engine::Collider& other) override;

  /// Stores the reward number, fills the info label and starts the opening animation.
  void Oncollision();
  /// The animation's event: hides the box and opens the rewarded-video panel.
  void enableRewardedPopup();

  static void Register(engine::TypeBuilder<CollectReward>& t);

 private:
  bool entered_ = false;
};

}  // namespace torvane::game
