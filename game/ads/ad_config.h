#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "game/ads/banner_position.h"

namespace torvane::game {

/// The advert units and banner positions of one deployment, kept as scene data on the
/// advert manager's persistent object and referenced by AdManager::adConfig.
class AdConfig : public engine::Component {
 public:
  BannerPosition bannerAdPosition = BannerPosition::Top;
  BannerPosition rectAdPosition = BannerPosition::BottomLeft;
  std::string androidBannerAdId;
  std::string androidRectAdId;
  std::string androidInterstitialAdId;
  std::string androidStaticInterstitialAdId;
  std::string androidRewardedAdId;
  std::string iosBannerAdId;
  std::string iosRectAdId;
  std::string iosInterstitialAdId;
  std::string iosStaticInterstitialAdId;
  std::string iosRewardedAdId;

  static void Register(engine::TypeBuilder<AdConfig>& t);
};

}  // namespace torvane::game
