/*
 * Fits the shared full-screen advert to the interstitial format, wrapping the caller's load
 * callback and showing without a reward.
 */
#include "platform/ads/interstitial_ad.h"

#include "platform/ads/ad_network.h"

namespace torvane::platform::ads {

InterstitialAd::InterstitialAd(std::string adUnitId, ResponseInfo response)
    : FullScreenAd(AdFormat::Interstitial, std::move(adUnitId), std::move(response)) {}

void InterstitialAd::Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded) {
  AdNetwork::Current().LoadFullScreen(
      AdFormat::Interstitial, adUnitId, request,
      [onLoaded = std::move(onLoaded)](std::shared_ptr<FullScreenAd> ad, const LoadAdError* error) {
        // The cast is unchecked and relies on the network answering this format with an
        // InterstitialAd; a null advert stays null.
        if (onLoaded) onLoaded(std::static_pointer_cast<InterstitialAd>(std::move(ad)), error);
      });
}

void InterstitialAd::Show() { ShowWithReward(nullptr); }

}  // namespace torvane::platform::ads
