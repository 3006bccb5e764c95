/*
 * Carries the shared life of a full-screen advert: the network decides whether it can show, while
 * this object holds its listeners, reward callback and a weak reference. Showing and destroying go
 * through that reference, and a network that has been reset makes CanShowAd false and a show a
 * logged no-op.
 */
#include "platform/ads/full_screen_ad.h"

#include "engine/log/log.h"
#include "platform/ads/ad_network.h"

namespace torvane::platform::ads {

using engine::Log;

FullScreenAd::FullScreenAd(AdFormat format, std::string adUnitId, ResponseInfo response)
    : format_(format), adUnitId_(std::move(adUnitId)), response_(std::move(response)) {}

FullScreenAd::~FullScreenAd() {
  if (auto network = network_.lock()) network->UnregisterFullScreen(id_);
}

bool FullScreenAd::CanShowAd() const {
  const auto network = network_.lock();
  return network && network->CanShow(*this);
}

void FullScreenAd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Callbacks go before the network is told, so releasing the advert cannot reach a listener.
  onRewardEarned_ = nullptr;
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
  OnAdFullScreenContentFailed.Clear();
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  if (auto network = network_.lock()) network->ReleaseFullScreen(id_);
}

void FullScreenAd::ShowWithReward(std::function<void(Reward)> onRewardEarned) {
  if (destroyed_) {
    Log::Warningf("Advert \"{}\": show asked for after it was destroyed; ignored.", adUnitId_);
    return;
  }
  auto network = network_.lock();
  if (!network) {
    Log::Warningf("Advert \"{}\": its ad network was reset; show ignored.", adUnitId_);
    return;
  }
  network->ShowFullScreen(*this, std::move(onRewardEarned));
}

}  // namespace torvane::platform::ads
