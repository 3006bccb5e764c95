/*
 * Forwards start-up and the event-thread option to whichever ad network is current at the call, so
 * the option lives in that network and not here.
 */
#include "platform/ads/mobile_ads.h"

#include "platform/ads/ad_network.h"

namespace torvane::platform::ads {

void MobileAds::Initialize(std::function<void(InitializationStatus)> onComplete) {
  AdNetwork::Current().RequestInitialize(std::move(onComplete));
}

void MobileAds::SetEventsOnMainThread(bool on) { AdNetwork::Current().eventsOnMainThread_ = on; }

bool MobileAds::EventsOnMainThread() { return AdNetwork::Current().eventsOnMainThread_; }

}  // namespace torvane::platform::ads
