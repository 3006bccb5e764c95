/*
 * Keeps one persistent advert manager that loads, shows and replaces two banner views, two
 * interstitials, a static interstitial and a rewarded advert. Start picks the unit ids and then
 * initialises the SDK, whose callback requests the banners and the rewarded advert; interstitials
 * are loaded only on request. Load results and advert events arrive through callbacks that hold a
 * Ref to the manager and check it before touching the object. Class-wide loaded flags stop
 * repeated loads, so each path that uses up or destroys an advert has to clear its flag before the
 * next request can pass.
 */
#include "game/ads/ads_manager.h"
#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "game/ads/ad_handle_field.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/mobile_ads.h"

namespace torvane::game {

using engine::Log;
using engine::Ref;
namespace ads = platform::ads;


namespace {

// Compared with sceneName when a menu interstitial closes, to decide whether the next one is
// loaded at once.
constexpr char kMenuScene[] = "MainMenu";


// What a missing record reads as: the creation values and no units.
const AdIDs& DefaultIds() {
  // One shared, read-only record, built on first use. It lets the code read positions and units
  // without a null branch for each: the banner falls back to Top, the rectangle to BottomRight,
  // and the unit ids to empty strings.
  static const AdIDs ids;
  return ids;
}

}  // namespace

// ---------------------------------------------------------------- start-up

void AdsManager::Awake() {
  // The first instance claims the class-wide slot; a later one marks itself and destroys its own
  // object. The mark makes Start return early, so a copy never initialises the SDK a second time.
  if (Instance && Instance.get() != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // A reference set in the scene data wins; only an unset one is filled from the same object. This
  // has to happen before Start, where CheckForTestAds reads it.
  if (!adUnitIds) adUnitIds = GetComponent<AdIDs>();
}

void AdsManager::Start() {
  if (duplicate_) return;
  // The unit ids must be settled before Initialize, because its callback starts loads that use
  // them.
  CheckForTestAds();
  const Ref<AdsManager> self(this);
  ads::MobileAds::Initialize([self](ads::InitializationStatus) {
    // Initialisation may finish after the manager is gone, so the callback captures a Ref instead
    // of a bare this and does nothing once it is null.
    if (!self) return;
    self->LoadBannerAd();
    self->LoadRectAd();
    self->RequestRewardedAd();
  });
  ads::MobileAds::SetEventsOnMainThread(true);
}

// Refreshes the cached scene name every frame; the close handler of the menu interstitial reads it
// instead of asking the SceneManager.
void AdsManager::Update() { sceneName = engine::SceneManager::GetActiveScene().name; }

// Fills the six unit ids from one of three sources: the SDK's test units, the iOS set, or the
// Android set. Test mode returns first and needs no AdIDs record. Adverts that already exist keep
// the unit they were created with, since the ids are read only when a view is built or a load
// begins.
void AdsManager::CheckForTestAds() {
  if (isTestAds) {
    myBannerAdID = std::string(ads::AdNetwork::kTestBannerUnit);
    myRectAdID = std::string(ads::AdNetwork::kTestBannerUnit);
    myInterstitialAdID = std::string(ads::AdNetwork::kTestInterstitialUnit);
    myInterstitialAdIDMenu = std::string(ads::AdNetwork::kTestInterstitialUnit);
    myStatisIntersitialAdID = std::string(ads::AdNetwork::kTestInterstitialUnit);
    myRewardedAdID = std::string(ads::AdNetwork::kTestRewardedUnit);
    return;
  }
  // A missing record is reported but does not stop the start-up; the ids are then copied from the
  // defaults and end up empty.
  if (!adUnitIds) Log::Error("AdsManager: no AdIDs is set; the advert units are empty.");
  const AdIDs& ids = adUnitIds ? *adUnitIds : DefaultIds();
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer) {
    myBannerAdID = ids.iOSBannerAdID;
    myRectAdID = ids.iOSRectAdID;
    myInterstitialAdID = ids.iOSInterstitialAdID;
    myInterstitialAdIDMenu = ids.iOSInterstitialAdIDMenu;
    myStatisIntersitialAdID = ids.iOSStaticInterstitialAdID;
    myRewardedAdID = ids.iOSRewardedVideoAdID;
    return;
  }
  // Every platform other than the iPhone takes the Android units, desktop runs included.
  myBannerAdID = ids.androidBannerAdID;
  myRectAdID = ids.androidRectAdID;
  myInterstitialAdID = ids.androidInterstitialAdID;
  myStatisIntersitialAdID = ids.androidStaticInterstitialAdID;
  myRewardedAdID = ids.androidRewardedVideoAdID;
  // Only a real Android device has a menu interstitial unit.
  myInterstitialAdIDMenu =
      engine::Application::platform() == engine::RuntimePlatform::Android ? ids.androidInterstitialAdIDMenu : "";
}

// ---------------------------------------------------------------- banners

void AdsManager::CreateBannerView() {
  // Any old view is destroyed first, which also clears isBannerLoaded. The unit id and position
  // are fixed here, so a change to either takes effect only when a new view is built.
  Log::Info("Creating banner view");
  DestroyBannerView();
  const auto position = adUnitIds ? adUnitIds->bannerAdPosition : DefaultIds().bannerAdPosition;
  _bannerView = std::make_unique<ads::BannerView>(myBannerAdID, ads::AdSize::Banner, ToAdPosition(position));
  // The handlers receive the address of the class-wide flag, so one listener function serves both
  // the standard and the rectangle view.
  ListenToAdEvents(*_bannerView, &isBannerLoaded.value());
}

// Returns at once while a banner is loaded. Otherwise it builds a view if there is none and loads
// into it. A failed load leaves the view in place with the flag false, so calling this again
// retries on the same view.
void AdsManager::LoadBannerAd() {
  if (isBannerLoaded) return;
  if (!_bannerView) CreateBannerView();
  Log::Info("Loading banner ad.");
  _bannerView->LoadAd(ads::AdRequest{});
}

void AdsManager::ShowBannerAd() {
  if (_bannerView) _bannerView->Show();
}

void AdsManager::HideBannerAd() {
  if (_bannerView) _bannerView->Hide();
}

void AdsManager::CreateRectView() {
  Log::Info("Creating rect view");
  DestroyRectView();
  const auto position = adUnitIds ? adUnitIds->rectAdPosition : DefaultIds().rectAdPosition;
  _rectView = std::make_unique<ads::BannerView>(myRectAdID, ads::AdSize::MediumRectangle, ToAdPosition(position));
  ListenToAdEvents(*_rectView, &isRectLoaded.value());
}

// Follows the same steps as LoadBannerAd, but the rectangle is hidden straight after the load
// starts, so it stays out of sight until ShowRectAd asks for it.
void AdsManager::LoadRectAd() {
  if (isRectLoaded) return;
  if (!_rectView) CreateRectView();
  Log::Info("Loading banner ad.");
  _rectView->LoadAd(ads::AdRequest{});
  _rectView->Hide();
}

// The standard banner gives way to the rectangle, and is hidden even when no rectangle view
// exists. HideRectAd does not bring it back; the caller has to call ShowBannerAd.
void AdsManager::ShowRectAd() {
  if (_rectView) _rectView->Show();
  HideBannerAd();
}

void AdsManager::HideRectAd() {
  if (_rectView) _rectView->Hide();
}

// Subscribes to the events of a newly built view. Only the loaded and failed handlers change
// state, through loadedFlag; the others just log. Call it once per view, since each call adds
// another set of handlers.
void AdsManager::ListenToAdEvents(ads::BannerView& view, bool* loadedFlag) {
  // The handlers belong to the view they point at, so the raw pointer refers to the very object
  // that raises the event.
  ads::BannerView* viewPtr = &view;
  view.OnBannerAdLoaded += [viewPtr, loadedFlag] {
    Log::Infof("Banner view loaded an ad with response : {}", viewPtr->GetResponseInfo().ToString());
    *loadedFlag = true;
  };
  view.OnBannerAdLoadFailed += [loadedFlag](const ads::LoadAdError& error) {
    Log::Errorf("Banner view failed to load an ad with error : {}", error.ToString());
    *loadedFlag = false;
  };
  view.OnAdPaid += [](const ads::AdValue& value) { Log::Infof("Banner view paid {} {}.", value.Value, value.CurrencyCode); };
  view.OnAdImpressionRecorded += [] { Log::Info("Banner view recorded an impression."); };
  view.OnAdClicked += [] { Log::Info("Banner view was clicked."); };
  view.OnAdFullScreenContentOpened += [] { Log::Info("Banner view full screen content opened."); };
  view.OnAdFullScreenContentClosed += [] { Log::Info("Banner view full screen content closed."); };
}

// Without a view this returns before touching the flag. With one, the SDK side is destroyed before
// the pointer is released, and the cleared flag lets the next LoadBannerAd go ahead.
void AdsManager::DestroyBannerView() {
  if (!_bannerView) return;
  Log::Info("Destroying banner view.");
  _bannerView->Destroy();
  _bannerView.reset();
  isBannerLoaded = false;
}

void AdsManager::DestroyRectView() {
  if (!_rectView) return;
  Log::Info("Destroying rect view.");
  _rectView->Destroy();
  _rectView.reset();
  isRectLoaded = false;
}

// ---------------------------------------------------------------- interstitials

void AdsManager::RequestInterstitialAd() { LoadInterstitial(InterstitialKind::Gameplay); }
void AdsManager::RequestInterstitialAdMenu() { LoadInterstitial(InterstitialKind::Menu); }

// Serves both interstitial kinds, with the kind choosing the flag, the unit id and the slot. It
// returns while an advert of that kind is loaded; otherwise it destroys whatever the slot still
// holds, such as one already shown, and starts a load. The result arrives in the callback, so the
// slot stays empty until then.
void AdsManager::LoadInterstitial(InterstitialKind kind) {
  const bool menu = kind == InterstitialKind::Menu;
  if (menu ? isInterstitialAdMenuLoaded : isInterstitialAdLoaded) return;
  if (menu) DestroyInterstitialAdMenu();
  else DestroyInterstitialAd();
  Log::Info("Loading interstitial ad.");
  const Ref<AdsManager> self(this);
  ads::InterstitialAd::Load(
      menu ? myInterstitialAdIDMenu : myInterstitialAdID, ads::AdRequest{},
      [self, kind, menu](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
        if (!self) return;
        // On failure the flag stays false and the slot empty, so a later request tries again.
        // Nothing here retries by itself.
        if (error) {
          Log::Errorf("Interstitial ad failed to load an ad with error : {}", error->ToString());
          return;
        }
        if (!ad) {
          Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
          return;
        }
        (menu ? isInterstitialAdMenuLoaded : isInterstitialAdLoaded) = true;
        Log::Infof("Interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
        (menu ? self->_interstitialAdMenu : self->_interstitialAd) = ad;
        // Handlers are attached once per loaded advert, and the kind is passed along so that the
        // close event clears the matching flag.
        self->RegisterEventHandlers(*ad, kind);
      });
}

void AdsManager::ShowInterstitialAd(std::function<void()> interstitialAction) {
  ShowInterstitial(InterstitialKind::Gameplay, std::move(interstitialAction));
}

void AdsManager::ShowInterstitialAdMenu(std::function<void()> interstitialAction) {
  ShowInterstitial(InterstitialKind::Menu, std::move(interstitialAction));
}

// The reflected operations take no arguments, so they pass a null action, which leaves
// _interstitialClosedEvent as it was.
void AdsManager::ShowInterstitialAdOp() { ShowInterstitialAd(nullptr); }
void AdsManager::ShowInterstitialAdMenuOp() { ShowInterstitialAdMenu(nullptr); }

// Shows the advert already held for this kind. It never starts a load: with an empty slot, or an
// advert that cannot be shown, it logs an error and returns.
void AdsManager::ShowInterstitial(InterstitialKind kind, std::function<void()> interstitialAction) {
  if (interstitialAction) _interstitialClosedEvent = std::move(interstitialAction);
  const auto& ad = kind == InterstitialKind::Menu ? _interstitialAdMenu : _interstitialAd;
  if (!ad || !ad->CanShowAd()) {
    Log::Error("Interstitial ad is not ready yet.");
    return;
  }
  Log::Info("Showing interstitial ad.");
  ad->Show();
}

// Attaches the handlers of a gameplay or menu interstitial. All but the close handler only log;
// the close handler runs the caller's action and prepares for the next load.
void AdsManager::RegisterEventHandlers(ads::InterstitialAd& ad, InterstitialKind kind) {
  ad.OnAdPaid += [](const ads::AdValue& value) {
    Log::Infof("Interstitial ad paid {} {}.", value.Value, value.CurrencyCode);
  };
  ad.OnAdImpressionRecorded += [] { Log::Info("Interstitial ad recorded an impression."); };
  ad.OnAdClicked += [] { Log::Info("Interstitial ad was clicked."); };
  ad.OnAdFullScreenContentOpened += [] { Log::Info("Interstitial ad full screen content opened."); };
  ad.OnAdFullScreenContentFailed += [](const ads::AdError& error) {
    Log::Errorf("Interstitial ad failed to open full screen content with error : {}", error.ToString());
  };
  const Ref<AdsManager> self(this);
  ad.OnAdFullScreenContentClosed += [self, kind] {
    if (!self) return;
    // Taken out first so that the action may store the next one.
    auto closed = std::exchange(self->_interstitialClosedEvent, nullptr);
    if (closed) closed();
    // The action is outside code and may have destroyed the manager, so the Ref is checked a
    // second time before self is used again.
    if (!self) return;
    if (kind == InterstitialKind::Menu) {
      // The flag has to be cleared before the request below, because LoadInterstitial returns
      // early while it is true. A menu advert is replaced immediately only if MainMenu is still
      // the active scene; a gameplay advert waits for the next explicit request.
      isInterstitialAdMenuLoaded = false;
      if (self->sceneName == kMenuScene) self->RequestInterstitialAdMenu();
    } else {
      isInterstitialAdLoaded = false;
    }
    Log::Info("Interstitial ad full screen content closed.");
  };
}

// Has no loaded flag, so each call starts a new load, and a successful result takes over the
// _staticAd slot. No event handlers are attached, so closing this advert neither runs the stored
// close action nor changes the flags of the other interstitials.
void AdsManager::RequestStaticInterstitialAd() {
  const Ref<AdsManager> self(this);
  ads::InterstitialAd::Load(myStatisIntersitialAdID, ads::AdRequest{},
                            [self](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
                              if (!self) return;
                              if (error) {
                                Log::Errorf("Interstitial ad failed to load an ad with error : {}", error->ToString());
                                return;
                              }
                              if (!ad) {
                                Log::Error(
                                    "Unexpected error: Interstitial load event fired with null ad and null error.");
                                return;
                              }
                              Log::Infof("Interstitial ad loaded with response : {}", ad->GetResponseInfo().ToString());
                              self->_staticAd = ad;
                            });
}

// Does nothing, and logs nothing, when no static advert is ready.
void AdsManager::ShowStaticAd() {
  if (!_staticAd || !_staticAd->CanShowAd()) return;
  Log::Info("Showing interstitial ad.");
  _staticAd->Show();
}

// The flag is cleared before the null check because it belongs to the class and not to this
// object: it can be true while this manager holds no advert, and would then block every load.
void AdsManager::DestroyInterstitialAd() {
  isInterstitialAdLoaded = false;
  if (!_interstitialAd) return;
  Log::Info("Destroying interstitial ad.");
  _interstitialAd->Destroy();
  _interstitialAd.reset();
}

void AdsManager::DestroyInterstitialAdMenu() {
  isInterstitialAdMenuLoaded = false;
  if (!_interstitialAdMenu) return;
  Log::Info("Destroying interstitial ad.");
  _interstitialAdMenu->Destroy();
  _interstitialAdMenu.reset();
}

// ---------------------------------------------------------------- rewarded

void AdsManager::RequestRewardedAd() {
  if (isRewardedAdLoaded) return;
  DestroyRewardedAd();
  Log::Info("Loading rewarded ad.");
  const Ref<AdsManager> self(this);
  ads::RewardedAd::Load(myRewardedAdID, ads::AdRequest{},
                        [self](std::shared_ptr<ads::RewardedAd> ad, const ads::LoadAdError* error) {
                          if (!self) return;
                          if (error) {
                            Log::Errorf("Rewarded ad failed to load an ad with error : {}", error->ToString());
                            return;
                          }
                          if (!ad) {
                            Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
                            return;
                          }
                          isRewardedAdLoaded = true;
                          Log::Infof("Rewarded ad loaded with response : {}", ad->GetResponseInfo().ToString());
                          self->_rewardedAd = ad;
                          self->RegisterEventHandlers(*ad);
                        });
}

// Passes the action to the SDK's reward callback, so it runs when a reward is granted and not
// merely because the advert was closed. If nothing can be shown, the action is dropped instead of
// kept for later, and a load is requested so that a later call may succeed.
void AdsManager::ShowRewarededAd(std::function<void()> rewardedAction) {
  if (!_rewardedAd || !_rewardedAd->CanShowAd()) {
    Log::Error("Rewarded ad is not ready yet.");
    RequestRewardedAd();
    return;
  }
  Log::Info("Showing rewarded ad.");
  _rewardedAd->Show([rewardedAction = std::move(rewardedAction)](ads::Reward reward) {
    Log::Infof("Rewarded ad granted a reward: {} {}", reward.Amount, reward.Type);
    if (rewardedAction) rewardedAction();
  });
}

void AdsManager::ShowRewarededAdOp() { ShowRewarededAd(nullptr); }

// Attaches the handlers of one rewarded advert. Only the close handler has an effect beyond
// logging: it keeps an advert in stock by requesting the next one.
void AdsManager::RegisterEventHandlers(ads::RewardedAd& ad) {
  ad.OnAdPaid += [](const ads::AdValue& value) { Log::Infof("Rewarded ad paid {} {}.", value.Value, value.CurrencyCode); };
  ad.OnAdImpressionRecorded += [] { Log::Info("Rewarded ad recorded an impression."); };
  ad.OnAdClicked += [] { Log::Info("Rewarded ad was clicked."); };
  ad.OnAdFullScreenContentOpened += [] { Log::Info("Rewarded ad full screen content opened."); };
  ad.OnAdFullScreenContentFailed += [](const ads::AdError& error) {
    Log::Errorf("Rewarded ad failed to open full screen content with error : {}", error.ToString());
  };
  const Ref<AdsManager> self(this);
  ad.OnAdFullScreenContentClosed += [self] {
    // Cleared first, since RequestRewardedAd returns early while the flag is true. It is
    // class-wide, so it can be reset even when the manager no longer exists.
    isRewardedAdLoaded = false;
    // The next load destroys the advert raising this event; the event allows that.
    if (self) self->RequestRewardedAd();
    Log::Info("Rewarded ad full screen content closed.");
  };
}

// Like the interstitial versions, this resets the flag even when there is no advert to destroy.
void AdsManager::DestroyRewardedAd() {
  isRewardedAdLoaded = false;
  if (!_rewardedAd) return;
  Log::Info("Destroying rewarded ad.");
  _rewardedAd->Destroy();
  _rewardedAd.reset();
}

// ---------------------------------------------------------------- reflection

void AdsManager::Register(engine::TypeBuilder<AdsManager>& t) {
  // The strings are the names under which reflection exposes the members, so renaming a C++ member
  // does not require changing its string.
  t.Field("isTestAds", &AdsManager::isTestAds)
      .Field("adUnitIds", &AdsManager::adUnitIds)
      .Field("myBannerAdID", &AdsManager::myBannerAdID)
      .Field("myRectAdID", &AdsManager::myRectAdID)
      .Field("myInterstitialAdID", &AdsManager::myInterstitialAdID)
      .Field("myInterstitialAdIDMenu", &AdsManager::myInterstitialAdIDMenu)
      .Field("myStatisIntersitialAdID", &AdsManager::myStatisIntersitialAdID)
      .Field("myRewardedAdID", &AdsManager::myRewardedAdID)
      .Field("sceneName", &AdsManager::sceneName);
  // The handles go through AddAdHandleField, which exposes each as its unit id, or null when
  // empty, and ignores writes. It is a free function returning nothing, so these calls cannot join
  // the chain.
  AddAdHandleField(t, "_bannerView", &AdsManager::_bannerView);
  AddAdHandleField(t, "_rectView", &AdsManager::_rectView);
  AddAdHandleField(t, "_interstitialAd", &AdsManager::_interstitialAd);
  AddAdHandleField(t, "_interstitialAdMenu", &AdsManager::_interstitialAdMenu);
  AddAdHandleField(t, "_staticAd", &AdsManager::_staticAd);
  AddAdHandleField(t, "_rewardedAd", &AdsManager::_rewardedAd);
  // Operations whose C++ form takes a callback are bound to their Op variant under the plain name,
  // so ShowInterstitialAd here reaches ShowInterstitialAdOp.
  t.ClassWideInstance("Instance", &AdsManager::Instance)
      .Static("isBannerLoaded", &AdsManager::isBannerLoaded)
      .Static("isRectLoaded", &AdsManager::isRectLoaded)
      .Static("isInterstitialAdLoaded", &AdsManager::isInterstitialAdLoaded)
      .Static("isInterstitialAdMenuLoaded", &AdsManager::isInterstitialAdMenuLoaded)
      .Static("isRewardedAdLoaded", &AdsManager::isRewardedAdLoaded)
      .Op("CheckForTestAds", &AdsManager::CheckForTestAds)
      .Op("LoadBannerAd", &AdsManager::LoadBannerAd)
      .Op("ShowBannerAd", &AdsManager::ShowBannerAd)
      .Op("HideBannerAd", &AdsManager::HideBannerAd)
      .Op("LoadRectAd", &AdsManager::LoadRectAd)
      .Op("ShowRectAd", &AdsManager::ShowRectAd)
      .Op("HideRectAd", &AdsManager::HideRectAd)
      .Op("RequestStaticInterstitialAd", &AdsManager::RequestStaticInterstitialAd)
      .Op("ShowStaticAd", &AdsManager::ShowStaticAd)
      .Op("RequestInterstitialAd", &AdsManager::RequestInterstitialAd)
      .Op("RequestInterstitialAdMenu", &AdsManager::RequestInterstitialAdMenu)
      .Op("ShowInterstitialAd", &AdsManager::ShowInterstitialAdOp)
      .Op("ShowInterstitialAdMenu", &AdsManager::ShowInterstitialAdMenuOp)
      .Op("RequestRewardedAd", &AdsManager::RequestRewardedAd)
      .Op("ShowRewarededAd", &AdsManager::ShowRewarededAdOp)
      .Op("DestroyBannerView", &AdsManager::DestroyBannerView)
      .Op("DestroyRectView", &AdsManager::DestroyRectView)
      .Op("DestroyInterstitialAd", &AdsManager::DestroyInterstitialAd)
      .Op("DestroyInterstitialAdMenu", &AdsManager::DestroyInterstitialAdMenu)
      .Op("DestroyRewardedAd", &AdsManager::DestroyRewardedAd);
}

namespace {
}

}  // namespace torvane::game
