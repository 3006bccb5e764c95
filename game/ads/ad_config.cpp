/*
 * Exposes AdConfig's two banner positions and ten unit ids to the reflection layer, which is how
 * scene data reaches them by name.
 */
#include "game/ads/ad_config.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void AdConfig::Register(engine::TypeBuilder<AdConfig>& t) {
  // The quoted names are independent of the C++ members, so renaming a member alone leaves the
  // reflected name as it was. Positions also pass BannerPositionNames to give their values names.
  t.Enum("bannerAdPosition", &AdConfig::bannerAdPosition, BannerPositionNames())
      .Enum("rectAdPosition", &AdConfig::rectAdPosition, BannerPositionNames())
      .Field("androidBannerAdId", &AdConfig::androidBannerAdId)
      .Field("androidRectAdId", &AdConfig::androidRectAdId)
      .Field("androidInterstitialAdId", &AdConfig::androidInterstitialAdId)
      .Field("androidStaticInterstitialAdId", &AdConfig::androidStaticInterstitialAdId)
      .Field("androidRewardedAdId", &AdConfig::androidRewardedAdId)
      .Field("iosBannerAdId", &AdConfig::iosBannerAdId)
      .Field("iosRectAdId", &AdConfig::iosRectAdId)
      .Field("iosInterstitialAdId", &AdConfig::iosInterstitialAdId)
      .Field("iosStaticInterstitialAdId", &AdConfig::iosStaticInterstitialAdId)
      .Field("iosRewardedAdId", &AdConfig::iosRewardedAdId);
}

namespace {
}

}  // namespace torvane::game
