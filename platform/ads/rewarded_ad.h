#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_request.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/load_ad_error.h"
#include "platform/ads/reward.h"

namespace torvane::platform::ads {

/// A full-screen advert that pays the player for watching it to the end.
class RewardedAd final : public FullScreenAd {
 public:
  /// Gets the advert and no error, or no advert and the error (valid during the call only).
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, const LoadAdError* error)>;

  /// Asks the current network for an advert; onLoaded runs inside a later tick.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  /// Opens the advert; onRewardEarned runs once, right after it opens, if the player watches to the end.
  void Show(std::function<void(Reward)> onRewardEarned);

 private:
  friend class AdNetwork;
  RewardedAd(std::string adUnitId, ResponseInfo response);
};

}  // namespace torvane::platform::ads
