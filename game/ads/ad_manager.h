#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/run_value.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "game/ads/ad_config.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"

namespace torvane::game {

class CheckInternet;

/// The one persistent owner of every advert the game shows: the standard and rectangle
/// banners, interstitials and rewarded adverts. Callers decide when adverts appear; the
/// manager loads and shows them, covers the wait with a loading panel and calls back.
/// First instance wins and survives scene loads; later copies remove their scene object.
class AdManager : public engine::Component {
 public:
  /// The live manager; null until the first one registers.
  static inline engine::ClassInstance<AdManager> Instance;

  engine::Ref<AdConfig> adConfig;
  std::string bannerAdId;
  std::string rectAdId;
  std::string interstitialAdId;
  std::string staticInterstitialAdId;
  std::string rewardedAdId;
  /// Banner views; null when none exists.
  std::unique_ptr<platform::ads::BannerView> bannerView;
  std::unique_ptr<platform::ads::BannerView> rectView;
  /// The last interstitial that finished loading.
  std::shared_ptr<platform::ads::InterstitialAd> interstitialAd;
  /// The current rewarded advert; null when none.
  std::shared_ptr<platform::ads::RewardedAd> rewardedAd;
  /// Shown while the manager waits for a full-screen advert of that kind.
  engine::Ref<engine::GameObject> interstitial_loading_panel;
  engine::Ref<engine::GameObject> rewarded_loading_panel;
  /// Shown by reward grants with their message; the manager itself never shows it.
  engine::Ref<engine::GameObject> RewardGrantedPanel;
  /// The connectivity probe; only its isavailable flag is read.
  engine::Ref<game::CheckInternet> CheckInternet;
  bool isAdSdkInitialized = false;
  /// While false, a banner request replaces any existing view of that kind.
  bool isBannerLoaded = false;
  bool isRectBannerLoaded = false;

  void Awake() override;
  void Start() override;

  /// First instance wins: a later copy destroys its own scene object; the first is kept
  /// and marked to survive scene loads.
  void singletion_creation();
  /// Picks the advert units for the platform the game runs on.
  void CheckPlatform();
  /// Waits until the connectivity probe has seen a connection, then starts the SDK.
  engine::Routine InitAdSdkRoutine();

  /// Builds a new hidden standard banner and starts loading it.
  void RequestBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void DestroyBannerAd();
  /// Builds a new hidden rectangle banner and starts loading it.
  void RequestRectBannerAd();
  void ShowRectBannerAd();
  void HideRectBannerAd();
  void DestroyRectBannerAd();

  /// A routine for the caller to start on its own component: loads one interstitial and shows
  /// it, waiting in real time. onAdLoaded runs once the advert has been told to show (while it
  /// covers the screen), onAdFailed only when the load fails; neither runs without a connection
  /// or when the loaded advert cannot be shown, nor after the caller's object is gone.
  engine::Routine RequestInterstitialAd(std::function<void()> onAdLoaded, std::function<void()> onAdFailed);
  /// Sets the time scale to 1, then loads and shows one rewarded advert; rewardedAction runs
  /// exactly once, when the player has earned the reward, and never otherwise.
  void RequestRewardedAd(std::function<void()> rewardedAction);
  /// Restores the menu banners after a full-screen advert has closed.
  void after_ad_();

  static void Register(engine::TypeBuilder<AdManager>& t);

 private:
  struct InterstitialFlow;

  bool Connected() const;
  static void SetShown(const engine::Ref<engine::GameObject>& panel, bool shown);
  static bool IsVisible(const engine::Ref<engine::GameObject>& panel);
  static engine::Routine InterstitialRoutine(engine::Ref<AdManager> self, std::function<void()> onAdLoaded,
                                             std::function<void()> onAdFailed);
  void RegisterEventHandlers(platform::ads::InterstitialAd& ad);
  void RegisterEventRewardedHandlers(platform::ads::RewardedAd& ad);
  engine::Routine ShowAdWithDelay(std::shared_ptr<InterstitialFlow> flow);
  engine::Routine ShowAdWithDelay(std::function<void()> rewardedAction, double delaySeconds);
  void ShowBannerView(platform::ads::BannerView* view);
  // Reflected forms without callbacks, for scenarios and button bindings.
  void RequestInterstitialAdOp();
  void RequestRewardedAdOp();

  bool duplicate_ = false;
};

}  // namespace torvane::game
