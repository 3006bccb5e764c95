/*
 * Fits the shared full-screen advert to the rewarded format: loading wraps the caller's callback,
 * and showing passes the reward callback on to the base class.
 */
#include "platform/ads/rewarded_ad.h"

#include "platform/ads/ad_network.h"

namespace torvane::platform::ads {

RewardedAd::RewardedAd(std::string adUnitId, ResponseInfo response)
    : FullScreenAd(AdFormat::Rewarded, std::move(adUnitId), std::move(response)) {}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) {
  AdNetwork::Current().LoadFullScreen(
      AdFormat::Rewarded, adUnitId, request,
      [onLoaded = std::move(onLoaded)](std::shared_ptr<FullScreenAd> ad, const LoadAdError* error) {
        // Unchecked cast: the network must answer this format with a RewardedAd, or null on
        // failure.
        if (onLoaded) onLoaded(std::static_pointer_cast<RewardedAd>(std::move(ad)), error);
      });
}

void RewardedAd::Show(std::function<void(Reward)> onRewardEarned) { ShowWithReward(std::move(onRewardEarned)); }

}  // namespace torvane::platform::ads
