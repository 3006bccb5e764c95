#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "game/ads/banner_position.h"

namespace torvane::game {

/// The advert units and banner positions of the self-contained advert manager, kept as
/// scene data beside it (AdsManager::adUnitIds).
class AdIDs : public engine::Component {
 public:
  BannerPosition bannerAdPosition = BannerPosition::Top;
  BannerPosition rectAdPosition = BannerPosition::BottomRight;
  std::string androidBannerAdID;
  std::string androidRectAdID;
  std::string androidInterstitialAdID;
  std::string androidInterstitialAdIDMenu;
  std::string androidStaticInterstitialAdID;
  std::string androidRewardedVideoAdID;
  std::string iOSBannerAdID;
  std::string iOSRectAdID;
  std::string iOSInterstitialAdID;
  std::string iOSInterstitialAdIDMenu;
  std::string iOSStaticInterstitialAdID;
  std::string iOSRewardedVideoAdID;

  static void Register(engine::TypeBuilder<AdIDs>& t);
};

}  // namespace torvane::game
