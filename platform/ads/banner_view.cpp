/*
 * Holds a banner's state and passes loads and shows to the ad network that was current when it was
 * built. Both constructors finish in Attach, which registers the view; calls then go through a
 * weak reference and skip the network once it is gone. After Destroy, loads, shows and hides have
 * no effect.
 */
#include "platform/ads/banner_view.h"

#include "engine/log/log.h"
#include "platform/ads/ad_network.h"

namespace torvane::platform::ads {

using engine::Log;

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {
  Attach();
}

BannerView::BannerView(std::string adUnitId, AdSize size, int x, int y)
    : adUnitId_(std::move(adUnitId)), size_(size), customPosition_(true), x_(x), y_(y) {
  Attach();
}

BannerView::~BannerView() {
  if (auto network = network_.lock()) network->UnregisterBanner(id_);
}

void BannerView::Attach() {
  if (size_.Width <= 0 || size_.Height <= 0)
    Log::Warningf("Banner view \"{}\": size {}x{} has no area; it will not be visible.", adUnitId_, size_.Width,
                  size_.Height);
  auto& network = AdNetwork::Current();
  network_ = network.weak_from_this();
  // The network receives this raw address, so the destructor must hand the id back before the
  // object goes.
  id_ = network.RegisterBanner(this);
}

void BannerView::LoadAd(const AdRequest& request) {
  if (destroyed_) {
    Log::Warningf("Banner view \"{}\": load asked for after it was destroyed; ignored.", adUnitId_);
    return;
  }
  if (auto network = network_.lock()) network->LoadBanner(*this, request);
}

void BannerView::Show() {
  if (destroyed_) return;
  shown_ = true;
  if (auto network = network_.lock()) network->BannerShowCalled(*this);
}

void BannerView::Hide() {
  if (destroyed_) return;
  shown_ = false;
}

void BannerView::Destroy() {
  if (destroyed_) return;
  // Registration stays until the destructor; this flag is what stops later calls meanwhile.
  destroyed_ = true;
  shown_ = false;
  OnBannerAdLoaded.Clear();
  OnBannerAdLoadFailed.Clear();
  OnAdPaid.Clear();
  OnAdImpressionRecorded.Clear();
  OnAdClicked.Clear();
  OnAdFullScreenContentOpened.Clear();
  OnAdFullScreenContentClosed.Clear();
}

}  // namespace torvane::platform::ads
