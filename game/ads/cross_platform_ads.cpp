/*
 * Start draws one promoted game and one of its clips, hands the clip to the video player and binds
 * the button on the player's object to OnAdButtonClicked with the drawn index. The tap thus leads
 * to the game whose clip was chosen, provided crossPromotionalAds keeps its order. A missing
 * player, game or clip ends Start before the player's clip is touched.
 */
#include "game/ads/cross_platform_ads.h"

#include "engine/reflect/type_builder.h"

#include <random>

#include "engine/app/application.h"
#include "engine/core/run_value.h"
#include "engine/log/log.h"

namespace torvane::game {

using engine::Log;

namespace {

// Seeded afresh for each run, like every other per-run value.
struct PromotionDraws {
  std::mt19937 generator{std::random_device{}()};
};
engine::RunValue<PromotionDraws> draws;

// A draw in [0, count), as the engine's integer range with an exclusive upper bound.
int RandomIndex(std::size_t count) {
  // The distribution includes both bounds, hence count - 1: a count of 3 yields 0, 1 or 2. A count
  // of 0 would wrap round to the largest size_t, so callers rule out empty lists first.
  std::mt19937& generator = draws.value().generator;
  std::uniform_int_distribution<std::size_t> pick(0, count - 1);
  return static_cast<int>(pick(generator));
}

}  // namespace

void CrossPlatformAds::Start() {
  if (!videoPlayer) {
    Log::Errorf("CrossPlatformAds on {}: no video player is set; nothing is promoted.", gameObject()->Path());
    return;
  }
  videoClipButton = videoPlayer->GetComponent<engine::Button>();
  if (crossPromotionalAds.empty()) {
    Log::Warning("No crossPromotionalAds available.");
    return;
  }
  const int index = RandomIndex(crossPromotionalAds.size());
  const AdsProperties* entry = crossPromotionalAds[static_cast<std::size_t>(index)].get();
  if (!entry || entry->videoClips.empty()) {
    Log::Warning("No videoClips available for the selected crossPromotionalAds.");
    return;
  }
  videoPlayer->clip = entry->videoClips[static_cast<std::size_t>(RandomIndex(entry->videoClips.size()))];
  // The player found no clip when it was enabled; start it now as it would have started then.
  if (videoPlayer->playOnAwake && videoPlayer->isActiveAndEnabled()) videoPlayer->Play();
  // Tested only after playback was started, so a video without a button can still play.
  if (!videoClipButton) {
    Log::Errorf("CrossPlatformAds on {}: the video player's object has no Button; the video cannot be tapped.",
                gameObject()->Path());
    return;
  }
  // The listener holds a Ref and tests it, so a tap after this component is gone does nothing.
  const engine::Ref<CrossPlatformAds> self(this);
  videoClipButton->AddListener([self, index] {
    if (self) self->OnAdButtonClicked(index);
  });
}

void CrossPlatformAds::OnAdButtonClicked(int index) {
  // The list may have changed since the draw, and the reflected op accepts any index, so range and
  // entry are tested again here.
  if (index < 0 || static_cast<std::size_t>(index) >= crossPromotionalAds.size() ||
      !crossPromotionalAds[static_cast<std::size_t>(index)]) {
    Log::Errorf("CrossPlatformAds: no promoted game at index {}.", index);
    return;
  }
  const std::string& url = crossPromotionalAds[static_cast<std::size_t>(index)]->androidGameURL;
  if (url.empty()) {
    Log::Warningf("CrossPlatformAds: promoted game {} has no store link.", index);
    return;
  }
  engine::Application::OpenURL(url);
}

void CrossPlatformAds::Register(engine::TypeBuilder<CrossPlatformAds>& t) {
  t.Field("crossPromotionalAds", &CrossPlatformAds::crossPromotionalAds)
      .Field("videoPlayer", &CrossPlatformAds::videoPlayer)
      .Field("videoClipButton", &CrossPlatformAds::videoClipButton)
      .Op("OnAdButtonClicked", &CrossPlatformAds::OnAdButtonClicked);
}

namespace {
}

}  // namespace torvane::game
