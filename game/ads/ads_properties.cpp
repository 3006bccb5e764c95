/*
 * Registers a promoted game's name, clip list and two store links for reflection under their C++
 * names, with no other behaviour.
 */
#include "game/ads/ads_properties.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void AdsProperties::Register(engine::TypeBuilder<AdsProperties>& t) {
  t.Field("gameName", &AdsProperties::gameName)
      .Field("videoClips", &AdsProperties::videoClips)
      .Field("androidGameURL", &AdsProperties::androidGameURL)
      .Field("iOSGameURL", &AdsProperties::iOSGameURL);
}

namespace {
}

}  // namespace torvane::game
