// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/ads/ad_config.h"
#include "game/ads/ad_ids.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ads_properties.h"
#include "game/ads/cross_platform_ads.h"

namespace torvane::game {

void RegisterAdsTypes() {
  engine::RegisterComponent<AdConfig>("AdConfig");
  engine::RegisterComponent<AdIDs>("AdIDs");
  engine::RegisterComponent<AdManager>("AdManager");
  engine::RegisterComponent<AdsManager>("AdsManager");
  engine::RegisterComponent<AdsProperties>("AdsProperties");
  engine::RegisterComponent<CrossPlatformAds>("CrossPlatformAds");
}

}  // namespace torvane::game
