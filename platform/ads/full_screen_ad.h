#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_error.h"
#include "platform/ads/ad_event.h"
#include "platform/ads/ad_format.h"
#include "platform/ads/ad_value.h"
#include "platform/ads/response_info.h"
#include "platform/ads/reward.h"

namespace torvane::platform::ads {

class AdNetwork;

/// What interstitial and rewarded adverts share: one show each, events inside
/// network ticks, none after Destroy or destruction.
class FullScreenAd {
 public:
  FullScreenAd(const FullScreenAd&) = delete;
  FullScreenAd& operator=(const FullScreenAd&) = delete;
  virtual ~FullScreenAd();

  /// False once shown or destroyed, and while the network is scripted to refuse shows.
  bool CanShowAd() const;
  /// Closes the advert if it is open, without events, and drops every listener.
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  AdFormat GetFormat() const { return format_; }
  const std::string& GetAdUnitId() const { return adUnitId_; }
  const ResponseInfo& GetResponseInfo() const { return response_; }

  AdEvent<> OnAdFullScreenContentOpened;
  AdEvent<> OnAdFullScreenContentClosed;
  AdEvent<const AdError&> OnAdFullScreenContentFailed;
  AdEvent<const AdValue&> OnAdPaid;
  AdEvent<> OnAdImpressionRecorded;
  AdEvent<> OnAdClicked;

 protected:
  FullScreenAd(AdFormat format, std::string adUnitId, ResponseInfo response);
  void ShowWithReward(std::function<void(Reward)> onRewardEarned);

 private:
  friend class AdNetwork;

  enum class Stage { Ready, Opening, Open, Closing, Closed };

  std::weak_ptr<AdNetwork> network_;
  std::uint64_t id_ = 0;
  AdFormat format_;
  std::string adUnitId_;
  ResponseInfo response_;
  Stage stage_ = Stage::Ready;
  bool destroyed_ = false;
  bool earnsReward_ = false;
  bool rewardEarned_ = false;
  bool earnPending_ = false;
  std::function<void(Reward)> onRewardEarned_;
};

}  // namespace torvane::platform::ads
