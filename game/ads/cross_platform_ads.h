#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/render/video_player.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "game/ads/ads_properties.h"

namespace torvane::game {

/// Promotes other games without the advertising SDK: at start it plays one clip of one
/// promoted game, both drawn at random, and a tap on the video opens that game's store page.
class CrossPlatformAds : public engine::Component {
 public:
  /// The promoted games.
  std::vector<engine::Ref<AdsProperties>> crossPromotionalAds;
  /// Plays the chosen clip; its object also carries the button that is tapped.
  engine::Ref<engine::VideoPlayer> videoPlayer;

  void Start() override;
  /// Opens the store page of promoted game `index`.
  void OnAdButtonClicked(int index);

  static void Register(engine::TypeBuilder<CrossPlatformAds>& t);

 private:
  engine::Ref<engine::Button> videoClipButton;
};

}  // namespace torvane::game
