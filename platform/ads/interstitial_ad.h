#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_request.h"
#include "platform/ads/full_screen_ad.h"
#include "platform/ads/load_ad_error.h"

namespace torvane::platform::ads {

/// A full-screen advert between screens of the game.
class InterstitialAd final : public FullScreenAd {
 public:
  /// Gets the advert and no error, or no advert and the error (valid during the call only).
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, const LoadAdError* error)>;

  /// Asks the current network for an advert; onLoaded runs inside a later tick.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback onLoaded);
  /// Opens the advert; opened (or failed) and closed arrive as events in later ticks.
  void Show();

 private:
  friend class AdNetwork;
  InterstitialAd(std::string adUnitId, ResponseInfo response);
};

}  // namespace torvane::platform::ads
