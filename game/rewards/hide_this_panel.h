#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// On the gameplay controller's rewarded-video panel of a lucky box: watch the advert for the
/// box's reward, or skip it and drive on.
class HideThisPanel : public engine::Component {
 public:
  /// Closes the panel and asks for a rewarded advert whose reward runs GiveReward.
  void ShowRewardAd();
  /// Closes the panel, shows the guidance pane and gives the vehicle its driving drag back.
  void SkipAd();
  /// The lucky-box grant of the stored "RewardID": 3, 4, 5 coins; 10 to 22 a vehicle for the
  /// rest of the level; other numbers nothing.
  void GiveReward();

  /// The coins of a coin reward number (3, 4, 5), else 0.
  static int CoinsFor(int rewardID);
  /// The vehicle number of a vehicle reward number (10 to 22 give 1 to 13), else -1.
  static int VehicleFor(int rewardID);

  static void Register(engine::TypeBuilder<HideThisPanel>& t);
};

}  // namespace torvane::game
