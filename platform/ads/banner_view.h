#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_position.h"
#include "platform/ads/ad_request.h"
#include "platform/ads/ad_size.h"
#include "platform/ads/ad_value.h"
#include "platform/ads/load_ad_error.h"
#include "platform/ads/response_info.h"

namespace torvane::platform::ads {

class AdNetwork;

/// A banner on screen, registered with the current AdNetwork. It starts in its
/// shown state and draws its advert once a load succeeds. Events arrive only
/// inside network ticks; none arrives after Destroy or destruction.
class BannerView {
 public:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  /// Placed with its top-left corner at (x, y) density-independent units from the screen's top-left.
  BannerView(std::string adUnitId, AdSize size, int x, int y);
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;
  ~BannerView();

  /// Fetches an advert; OnBannerAdLoaded or OnBannerAdLoadFailed follows. A newer load supersedes a pending one.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  /// Removes the view from the screen for good and drops every listener.
  void Destroy();

  bool IsShown() const { return shown_; }
  bool IsLoaded() const { return loaded_; }
  bool IsDestroyed() const { return destroyed_; }
  const std::string& GetAdUnitId() const { return adUnitId_; }
  AdSize GetAdSize() const { return size_; }
  /// The answer of the last successful load.
  const ResponseInfo& GetResponseInfo() const { return response_; }

  AdEvent<> OnBannerAdLoaded;
  AdEvent<const LoadAdError&> OnBannerAdLoadFailed;
  AdEvent<const AdValue&> OnAdPaid;
  AdEvent<> OnAdImpressionRecorded;
  AdEvent<> OnAdClicked;
  /// A click opens the advertiser's page over the game; it closes one tick later.
  AdEvent<> OnAdFullScreenContentOpened;
  AdEvent<> OnAdFullScreenContentClosed;

 private:
  friend class AdNetwork;

  void Attach();

  std::weak_ptr<AdNetwork> network_;
  std::uint64_t id_ = 0;
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_ = AdPosition::Top;
  bool customPosition_ = false;
  int x_ = 0;
  int y_ = 0;
  bool shown_ = true;
  bool loaded_ = false;
  bool destroyed_ = false;
  bool impressionRecorded_ = false;
  std::uint64_t loadSerial_ = 0;
  ResponseInfo response_;
};

}  // namespace torvane::platform::ads
