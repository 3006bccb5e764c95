#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "game/ads/ad_ids.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/rewarded_ad.h"

namespace torvane::game {

/// A self-contained advert manager for controls bound in scenes: it preloads one advert of
/// each kind as soon as the SDK is ready and shows one only when asked and only if it is
/// ready. No connectivity test, no loading panels; every SDK event is logged.
/// First instance wins and survives scene loads.
class AdsManager : public engine::Component {
 public:
  /// The live manager; null until the first one registers.
  static inline engine::ClassInstance<AdsManager> Instance;
  /// Class-wide: set when an advert of the kind loads, cleared on failure, close or destroy.
  static inline engine::RunValue<bool> isBannerLoaded{false};
  static inline engine::RunValue<bool> isRectLoaded{false};
  static inline engine::RunValue<bool> isInterstitialAdLoaded{false};
  static inline engine::RunValue<bool> isInterstitialAdMenuLoaded{false};
  static inline engine::RunValue<bool> isRewardedAdLoaded{false};

  /// Use the ad network's public test units instead of adUnitIds.
  bool isTestAds = false;
  engine::Ref<AdIDs> adUnitIds;
  std::string myBannerAdID;
  std::string myRectAdID;
  std::string myInterstitialAdID;
  std::string myInterstitialAdIDMenu;
  std::string myStatisIntersitialAdID;
  std::string myRewardedAdID;
  std::unique_ptr<platform::ads::BannerView> _bannerView;
  std::unique_ptr<platform::ads::BannerView> _rectView;
  std::shared_ptr<platform::ads::InterstitialAd> _interstitialAd;
  std::shared_ptr<platform::ads::InterstitialAd> _interstitialAdMenu;
  std::shared_ptr<platform::ads::InterstitialAd> _staticAd;
  std::shared_ptr<platform::ads::RewardedAd> _rewardedAd;
  /// Runs when the next interstitial of either kind closes; one slot for both kinds.
  std::function<void()> _interstitialClosedEvent;
  /// The active scene's name, refreshed every frame.
  std::string sceneName;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// Picks the advert units: test units, the platform's, or Android's elsewhere.
  void CheckForTestAds();

  /// Loads the standard banner unless one is loaded; it shows as soon as it loads.
  void LoadBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  /// Loads the rectangle banner unless one is loaded; it stays hidden until ShowRectAd.
  void LoadRectAd();
  /// Shows the rectangle banner and hides the standard one.
  void ShowRectAd();
  void HideRectAd();

  void RequestStaticInterstitialAd();
  void ShowStaticAd();
  /// Loads the gameplay interstitial unless one is loaded.
  void RequestInterstitialAd();
  /// Loads the menu interstitial unless one is loaded.
  void RequestInterstitialAdMenu();
  /// Shows the gameplay interstitial if ready; a non-null action is kept for the next close.
  void ShowInterstitialAd(std::function<void()> interstitialAction);
  void ShowInterstitialAdMenu(std::function<void()> interstitialAction);
  /// Loads the rewarded advert unless one is loaded.
  void RequestRewardedAd();
  /// Shows the rewarded advert if ready and calls rewardedAction when the reward is earned;
  /// otherwise starts a new load.
  void ShowRewarededAd(std::function<void()> rewardedAction);

  void DestroyBannerView();
  void DestroyRectView();
  void DestroyInterstitialAd();
  void DestroyInterstitialAdMenu();
  void DestroyRewardedAd();

  static void Register(engine::TypeBuilder<AdsManager>& t);

 private:
  enum class InterstitialKind { Gameplay, Menu };

  void CreateBannerView();
  void CreateRectView();
  void ListenToAdEvents(platform::ads::BannerView& view, bool* loadedFlag);
  void LoadInterstitial(InterstitialKind kind);
  void ShowInterstitial(InterstitialKind kind, std::function<void()> interstitialAction);
  void RegisterEventHandlers(platform::ads::InterstitialAd& ad, InterstitialKind kind);
  void RegisterEventHandlers(platform::ads::RewardedAd& ad);
  // Reflected forms without callbacks, for scenarios and button bindings.
  void ShowInterstitialAdOp();
  void ShowInterstitialAdMenuOp();
  void ShowRewarededAdOp();

  bool duplicate_ = false;
};

}  // namespace torvane::game
