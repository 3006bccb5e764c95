/*
 * Exposes the banner positions and unit ids of AdIDs to the reflection layer, so that they can be
 * held as scene data.
 */
#include "game/ads/ad_ids.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void AdIDs::Register(engine::TypeBuilder<AdIDs>& t) {
  // These names end in "ID" where AdConfig's end in "Id", and the set adds a Menu interstitial for
  // each platform, so the two components' reflected names are not interchangeable. The positions
  // share the BannerPositionNames table with AdConfig.
  t.Enum("bannerAdPosition", &AdIDs::bannerAdPosition, BannerPositionNames())
      .Enum("rectAdPosition", &AdIDs::rectAdPosition, BannerPositionNames())
      .Field("androidBannerAdID", &AdIDs::androidBannerAdID)
      .Field("androidRectAdID", &AdIDs::androidRectAdID)
      .Field("androidInterstitialAdID", &AdIDs::androidInterstitialAdID)
      .Field("androidInterstitialAdIDMenu", &AdIDs::androidInterstitialAdIDMenu)
      .Field("androidStaticInterstitialAdID", &AdIDs::androidStaticInterstitialAdID)
      .Field("androidRewardedVideoAdID", &AdIDs::androidRewardedVideoAdID)
      .Field("iOSBannerAdID", &AdIDs::iOSBannerAdID)
      .Field("iOSRectAdID", &AdIDs::iOSRectAdID)
      .Field("iOSInterstitialAdID", &AdIDs::iOSInterstitialAdID)
      .Field("iOSInterstitialAdIDMenu", &AdIDs::iOSInterstitialAdIDMenu)
      .Field("iOSStaticInterstitialAdID", &AdIDs::iOSStaticInterstitialAdID)
      .Field("iOSRewardedVideoAdID", &AdIDs::iOSRewardedVideoAdID);
}

namespace {
}

}  // namespace torvane::game
