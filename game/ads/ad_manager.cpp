/*
 * Runs banner, rectangle, interstitial and rewarded adverts from one manager object that survives
 * scene changes. Awake claims the shared instance and picks unit ids for the platform; Start then
 * waits for a connection, initializes the SDK and requests the banners, which stay hidden until
 * shown. A full-screen request raises a loading panel, loads, waits a little and shows the advert,
 * and after_ad_ picks the banner to bring back once it closes. Callbacks that touch the manager
 * hold a Ref and test it first, since they may run after it is gone.
 */
#include "game/ads/ad_manager.h"

#include "engine/reflect/type_builder.h"

#include <exception>

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/ads/ad_handle_field.h"
#include "game/foundation/prefs_keys.h"
#include "game/services/analytics_events.h"
#include "game/services/analytics_manager.h"
#include "game/services/check_internet.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/mobile_ads_event_executor.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::Ref;
using engine::Routine;
namespace ads = platform::ads;


namespace {

// Compared with the active scene's buildIndex in after_ad_, so it must follow the menu scene if
// the build order changes.
constexpr int kMenuSceneIndex = 1;

void SendBannerClick() { AnalyticsManager::Instance()->LogEvent(std::string(events::kBannerAdClickRecorded)); }

// The menu controller is reached by its registered name so that the advert layer does not
// depend on the menu's code; the lookup matches how scenes bind to it.
engine::Component* MenuController() {
  const engine::TypeInfo* type = engine::TypeRegistry::Get().Find("MainMenuController");
  if (!type) return nullptr;
  // A registered class-wide instance wins; the scene walk below runs when the type has no such
  // accessor or it yields null.
  if (type->instance) {
    if (engine::Component* c = type->instance()) return c;
  }
  // Returning true continues the walk, so it stops at the first active match. An inactive match is
  // kept as a fallback: with an inactive menu first and an active one second, the second is
  // returned.
  engine::Component* active = nullptr;
  engine::Component* any = nullptr;
  engine::World::Current().ForEachObject([&](GameObject& o) {
    engine::Component* c = o.GetComponent(*type);
    if (!c) return true;
    if (!any) any = c;
    if (o.activeInHierarchy()) active = c;
    return active == nullptr;
  });
  return active ? active : any;
}

// Reads a panel reference from the menu by reflected field name. An absent field, a value that is
// not a reference, or a reference that no longer resolves all count as closed.
bool MenuPanelOpen(const engine::Component& menu, const char* field) {
  const engine::FieldInfo* f = menu.type() ? menu.type()->FindField(field) : nullptr;
  if (!f) return false;
  const engine::Value v = f->get(menu);
  if (!v.is<engine::RefValue>()) return false;
  engine::Object* o = engine::Object::Resolve(v.as<engine::RefValue>().id);
  auto* panel = dynamic_cast<GameObject*>(o);
  // The field may refer to a component instead of an object; then the component's owner is the
  // panel tested.
  if (!panel) {
    if (auto* c = dynamic_cast<engine::Component*>(o)) panel = c->gameObject();
  }
  return panel && panel->activeInHierarchy();
}


}  // namespace

/// One interstitial request from load to show, shared by the caller's routine and the manager.
struct AdManager::InterstitialFlow {
  // Loading and Loaded are the unsettled stages: after Loaded the show delay still has to run. The
  // other four end the requester's wait, and of these just Failed and Shown lead to a callback.
  enum class Stage { Loading, Loaded, Failed, Shown, NotShown, Abandoned };
  Stage stage = Stage::Loading;
  bool Settled() const { return stage != Stage::Loading && stage != Stage::Loaded; }
};

// ---------------------------------------------------------------- creation

void AdManager::Awake() {
  // Must come first: it sets duplicate_, which stops the rest of Awake here and Start later, so a
  // second manager neither sets up ids nor initializes the SDK.
  singletion_creation();
  if (duplicate_) return;
  CheckPlatform();
  // The probe normally sits on the same surviving object.
  if (!CheckInternet) CheckInternet = GetComponent<game::CheckInternet>();
  if (!CheckInternet) Log::Error("AdManager: no CheckInternet is set; no full-screen advert will be requested.");
}

// The first manager becomes Instance and is kept across scene loads; a later one flags itself and
// destroys its own object. Calling this again on the current instance passes the test and simply
// repeats the claim.
void AdManager::singletion_creation() {
  if (Instance && Instance.get() != this) {
    duplicate_ = true;
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void AdManager::CheckPlatform() {
  if (!adConfig) adConfig = GetComponent<AdConfig>();
  if (!adConfig && !engine::Application::isEditor())
    Log::Error("AdManager: no AdConfig is set; the advert units are empty.");
  // The editor takes the test units whatever adConfig holds. On a phone a missing adConfig breaks
  // out to the clearing code below, so ids left from an earlier call or from scene data do not
  // linger.
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Editor:
      bannerAdId = std::string(ads::AdNetwork::kTestBannerUnit);
      rectAdId = std::string(ads::AdNetwork::kTestBannerUnit);
      interstitialAdId = std::string(ads::AdNetwork::kTestInterstitialUnit);
      staticInterstitialAdId = std::string(ads::AdNetwork::kTestInterstitialUnit);
      rewardedAdId = std::string(ads::AdNetwork::kTestRewardedUnit);
      return;
    case engine::RuntimePlatform::Android:
      if (!adConfig) break;
      bannerAdId = adConfig->androidBannerAdId;
      rectAdId = adConfig->androidRectAdId;
      interstitialAdId = adConfig->androidInterstitialAdId;
      staticInterstitialAdId = adConfig->androidStaticInterstitialAdId;
      rewardedAdId = adConfig->androidRewardedAdId;
      return;
    case engine::RuntimePlatform::IPhonePlayer:
      if (!adConfig) break;
      bannerAdId = adConfig->iosBannerAdId;
      rectAdId = adConfig->iosRectAdId;
      interstitialAdId = adConfig->iosInterstitialAdId;
      staticInterstitialAdId = adConfig->iosStaticInterstitialAdId;
      rewardedAdId = adConfig->iosRewardedAdId;
      return;
  }
  bannerAdId.clear();
  rectAdId.clear();
  interstitialAdId.clear();
  staticInterstitialAdId.clear();
  rewardedAdId.clear();
}

void AdManager::Start() {
  if (duplicate_) return;
  // Set before the routine starts, so the choice is in place by the time Initialize is called.
  ads::MobileAds::SetEventsOnMainThread(true);
  StartCoroutine(InitAdSdkRoutine());
}

Routine AdManager::InitAdSdkRoutine() {
  if (isAdSdkInitialized) co_return;
  // Polls the connection with no time limit. Without a CheckInternet, Connected stays false and
  // the SDK is not initialized from here.
  engine::WaitUntil connected{[this] { return Connected(); }};
  co_await std::move(connected);
  const Ref<AdManager> self(this);
  ads::MobileAds::Initialize([self](ads::InitializationStatus) {
    if (!self) return;
    Log::Info("Advertising SDK initialized successfully.");
    self->isAdSdkInitialized = true;
    // A stored value of 1 skips both banner requests, though the SDK still counts as initialized;
    // a value of 2, for example, requests both.
    if (engine::PlayerPrefs::GetInt(keys::kGameSession) != 1) {
      self->RequestBannerAd();
      self->RequestRectBannerAd();
    }
  });
}

bool AdManager::Connected() const { return CheckInternet && CheckInternet->isavailable; }

// An unset or destroyed panel is ignored, so callers need not check their panel fields.
void AdManager::SetShown(const Ref<GameObject>& panel, bool shown) {
  if (GameObject* p = panel.get()) p->SetActive(shown);
}

bool AdManager::IsVisible(const Ref<GameObject>& panel) {
  const GameObject* p = panel.get();
  return p && p->activeInHierarchy();
}

// ---------------------------------------------------------------- banners

void AdManager::RequestBannerAd() {
  // Listeners go on each new view once; a kept view already has them.
  if (isBannerLoaded) return;
  // Releases an earlier view before replacing it, so that the manager holds one banner at a time.
  DestroyBannerAd();
  const auto position = adConfig ? adConfig->bannerAdPosition : BannerPosition::Top;
  bannerView = std::make_unique<ads::BannerView>(bannerAdId, ads::AdSize::Banner, ToAdPosition(position));
  bannerView->LoadAd(ads::AdRequest{});
  Log::Info("banner loaded");
  // Loading does not put the banner on screen by itself here; it stays hidden until ShowBannerAd
  // is called.
  bannerView->Hide();

  const Ref<AdManager> self(this);
  bannerView->OnBannerAdLoadFailed += [self](const ads::LoadAdError&) {
    if (self) self->isBannerLoaded = false;
  };
  bannerView->OnAdClicked += [] { SendBannerClick(); };
}

void AdManager::RequestRectBannerAd() {
  if (isRectBannerLoaded) return;
  DestroyRectBannerAd();
  // The fallback position matches AdConfig's own default for the rectangle, as Top does for the
  // banner.
  const auto position = adConfig ? adConfig->rectAdPosition : BannerPosition::BottomLeft;
  rectView = std::make_unique<ads::BannerView>(rectAdId, ads::AdSize::MediumRectangle, ToAdPosition(position));
  rectView->LoadAd(ads::AdRequest{});
  Log::Info("Rect banner loaded");
  rectView->Hide();

  // The click is queued through ExecuteInUpdate, so the analytics call is made from the update
  // step.
  rectView->OnAdClicked += [] { ads::MobileAdsEventExecutor::ExecuteInUpdate([] { SendBannerClick(); }); };
}

// Shared by both banner kinds. A null view, as before the first request or after a destroy, does
// nothing, and a standard exception from Show is logged so that the caller carries on.
void AdManager::ShowBannerView(ads::BannerView* view) {
  if (!view) return;
  try {
    view->Show();
    Log::Info("Banner ad is displayed successfully.");
  } catch (const std::exception& e) {
    Log::Errorf("Failed to show banner ad: {}", e.what());
  }
}

void AdManager::ShowBannerAd() { ShowBannerView(bannerView.get()); }
void AdManager::ShowRectBannerAd() { ShowBannerView(rectView.get()); }

void AdManager::HideBannerAd() {
  if (bannerView) bannerView->Hide();
}

void AdManager::HideRectBannerAd() {
  if (rectView) rectView->Hide();
}

void AdManager::DestroyBannerAd() {
  if (!bannerView) return;
  Log::Info("Destroying banner view.");
  // The SDK view is destroyed before the pointer is reset. The null pointer then turns later show,
  // hide and destroy calls into no-ops.
  bannerView->Destroy();
  bannerView.reset();
}

void AdManager::DestroyRectBannerAd() {
  if (!rectView) return;
  Log::Info("Destroying banner view.");
  rectView->Destroy();
  rectView.reset();
}

// ---------------------------------------------------------------- interstitial

Routine AdManager::RequestInterstitialAd(std::function<void()> onAdLoaded, std::function<void()> onAdFailed) {
  // The manager travels as a Ref because the routine may run on another component and must notice
  // if the manager disappears between its steps.
  return InterstitialRoutine(Ref<AdManager>(this), std::move(onAdLoaded), std::move(onAdFailed));
}

void AdManager::RequestInterstitialAdOp() { StartCoroutine(RequestInterstitialAd(nullptr, nullptr)); }

// Runs on the caller's component, so the caller's callbacks run only while the caller is
// alive; the manager owns the panel and the show step, which outlive the caller.
Routine AdManager::InterstitialRoutine(Ref<AdManager> self, std::function<void()> onAdLoaded,
                                       std::function<void()> onAdFailed) {
  // When there is no connection the routine ends before touching the screen, and neither callback
  // is called, so a caller must not rely on hearing back.
  if (!self || !self->Connected()) co_return;
  self->HideRectBannerAd();
  SetShown(self->interstitial_loading_panel, true);
  Log::Info("Loading the interstitial ad.");
  const ads::AdRequest request;

  // If this routine is dropped before the load is asked for, the panel must not stay up.
  struct PanelGuard {
    Ref<GameObject> panel;
    bool armed = true;
    ~PanelGuard() {
      if (!armed) return;
      // The panel is copied into the queued call because the guard itself no longer exists when
      // that call runs.
      ads::MobileAdsEventExecutor::ExecuteInUpdate([panel = panel] { SetShown(panel, false); });
    }
  } guard{self->interstitial_loading_panel};

  co_await engine::WaitForSecondsRealtime{1};
  // The wait is over, so hiding the panel now falls to the load callback or to ShowAdWithDelay
  // instead of the guard.
  guard.armed = false;
  if (!self) co_return;

  // Shared ownership lets the load callback and the show step keep writing the stage even if the
  // requesting routine has been dropped.
  auto flow = std::make_shared<InterstitialFlow>();
  ads::InterstitialAd::Load(
      self->interstitialAdId, request,
      [self, flow](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
        if (!self) {
          flow->stage = InterstitialFlow::Stage::Abandoned;
          return;
        }
        if (error || !ad) {
          Log::Errorf("Interstitial ad failed to load: {}", error ? error->ToString() : std::string("no advert"));
          SetShown(self->interstitial_loading_panel, false);
          flow->stage = InterstitialFlow::Stage::Failed;
          return;
        }
        Log::Infof("Interstitial ad loaded with response: {}", ad->GetResponseInfo().ToString());
        // Storing the advert keeps it alive through the delay, and ShowAdWithDelay reads it from
        // this member.
        self->interstitialAd = ad;
        self->RegisterEventHandlers(*ad);
        flow->stage = InterstitialFlow::Stage::Loaded;
        self->StartCoroutine(self->ShowAdWithDelay(flow));
      });

  // A named wait: GCC 12 destroys a lambda built inside a co_await operand twice.
  engine::WaitUntil settled{[self, flow] { return !self || flow->Settled(); }};
  // The test for a lost manager matters during the show delay: the manager's routine would then
  // never settle the flow, and this wait would not end.
  co_await std::move(settled);
  // onAdLoaded follows the call to Show, not the load itself. With a load of 0.5 seconds it comes
  // after about 1 + 0.5 + 2 = 3.5 seconds. NotShown and Abandoned call neither callback.
  if (flow->stage == InterstitialFlow::Stage::Failed) {
    if (onAdFailed) onAdFailed();
  } else if (flow->stage == InterstitialFlow::Stage::Shown) {
    if (onAdLoaded) onAdLoaded();
  }
}

Routine AdManager::ShowAdWithDelay(std::shared_ptr<InterstitialFlow> flow) {
  co_await engine::WaitForSecondsRealtime{2};
  // Tested after the delay because the advert may have stopped being showable in the meantime.
  // Both branches settle the flow and then lower the panel.
  if (interstitialAd && interstitialAd->CanShowAd()) {
    interstitialAd->Show();
    flow->stage = InterstitialFlow::Stage::Shown;
  } else {
    Log::Error("Ad is not loaded. Cannot show the ad.");
    flow->stage = InterstitialFlow::Stage::NotShown;
  }
  SetShown(interstitial_loading_panel, false);
}

void AdManager::RegisterEventHandlers(ads::InterstitialAd& ad) {
  const Ref<AdManager> self(this);
  ad.OnAdFullScreenContentClosed += [self] {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self] {
      if (!self) return;
      // The panel goes down before after_ad_, which reads the panel's visibility and would
      // otherwise hold back the banner.
      SetShown(self->interstitial_loading_panel, false);
      self->after_ad_();
    });
  };
  ad.OnAdFullScreenContentFailed += [self](const ads::AdError&) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self] {
      if (self) SetShown(self->interstitial_loading_panel, false);
    });
  };
}

// ---------------------------------------------------------------- rewarded

void AdManager::RequestRewardedAdOp() { RequestRewardedAd(nullptr); }

void AdManager::RequestRewardedAd(std::function<void()> rewardedAction) {
  // Done before the connection test, so the time scale returns to 1 even when no advert can be
  // requested.
  engine::Time::SetTimeScale(1);
  if (!Connected()) return;
  // Drops the previous advert so that the show routine cannot pick it up in place of the new one.
  if (rewardedAd) {
    rewardedAd->Destroy();
    rewardedAd.reset();
  }
  HideBannerAd();
  HideRectBannerAd();
  SetShown(rewarded_loading_panel, true);
  Log::Info("Loading the rewarded ad.");

  const Ref<AdManager> self(this);
  ads::RewardedAd::Load(rewardedAdId, ads::AdRequest{},
                        [self, rewardedAction = std::move(rewardedAction)](std::shared_ptr<ads::RewardedAd> ad,
                                                                          const ads::LoadAdError* error) {
                          if (!self) return;
                          if (error || !ad) {
                            Log::Errorf("Rewarded ad failed to load: {}",
                                        error ? error->GetMessage() : std::string("no advert"));
                            // A failed load ends the request here: the panel is lowered and
                            // rewardedAction is not called.
                            SetShown(self->rewarded_loading_panel, false);
                            return;
                          }
                          Log::Infof("Rewarded ad loaded successfully: {}", ad->GetResponseInfo().ToString());
                          self->rewardedAd = ad;
                          self->RegisterEventRewardedHandlers(*ad);
                          self->StartCoroutine(self->ShowAdWithDelay(rewardedAction, 3.0));
                        });
}

// Waits the given delay in real time, then checks once a frame until the advert can be shown or
// three more seconds have been counted. Game time scale affects neither part.
Routine AdManager::ShowAdWithDelay(std::function<void()> rewardedAction, double delaySeconds) {
  co_await engine::WaitForSecondsRealtime{delaySeconds};
  constexpr double kTimeout = 3.0;
  double waited = 0;
  for (;;) {
    if (rewardedAd && rewardedAd->CanShowAd()) {
      const Ref<AdManager> self(this);
      // The flag is shared by copies of the callback, so a repeated reward event pays once.
      auto paid = std::make_shared<bool>(false);
      rewardedAd->Show([self, paid, rewardedAction](ads::Reward) {
        if (*paid) return;
        *paid = true;
        // The action is held by the callback itself, so the reward is still granted if the manager
        // has been destroyed; just the panel step needs the manager.
        if (rewardedAction) rewardedAction();
        if (self) SetShown(self->rewarded_loading_panel, false);
      });
      co_return;
    }
    // The current frame's time is added before the limit is tested. With frames of 0.5 seconds the
    // count reaches 3.0 on the sixth failed check, and the loop gives up there.
    waited += engine::Time::unscaledDeltaTime();
    if (waited >= kTimeout) break;
    co_await engine::NextFrame{};
  }
  Log::Error("Ad is not loaded or cannot be shown. Hiding loading panel.");
  SetShown(rewarded_loading_panel, false);
}

// Closing lowers the panel whether or not a reward was earned, then restores a banner through
// after_ad_. A failure to open lowers the panel alone.
void AdManager::RegisterEventRewardedHandlers(ads::RewardedAd& ad) {
  const Ref<AdManager> self(this);
  ad.OnAdFullScreenContentClosed += [self] {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self] {
      if (!self) return;
      SetShown(self->rewarded_loading_panel, false);
      self->after_ad_();
    });
  };
  ad.OnAdFullScreenContentFailed += [self](const ads::AdError&) {
    ads::MobileAdsEventExecutor::ExecuteInUpdate([self] {
      if (self) SetShown(self->rewarded_loading_panel, false);
    });
  };
}

// ---------------------------------------------------------------- after a full-screen advert

void AdManager::after_ad_() {
  if (engine::SceneManager::GetActiveScene().buildIndex != kMenuSceneIndex) return;
  // Either loading panel being up means another full-screen advert is on its way, so no banner
  // should be brought back yet.
  const bool loadingVisible = IsVisible(interstitial_loading_panel) || IsVisible(rewarded_loading_panel);
  const engine::Component* menu = MenuController();
  // An open exit or settings panel calls for the rectangle; otherwise the ordinary banner is used,
  // also when no menu is found. With settings open and no loading panel up, the rectangle is shown
  // and the ordinary banner is left as it is.
  if (menu && (MenuPanelOpen(*menu, "exitPanel") || MenuPanelOpen(*menu, "setting_panel"))) {
    if (loadingVisible) HideRectBannerAd();
    else ShowRectBannerAd();
    return;
  }
  if (!loadingVisible) ShowBannerAd();
}

// ---------------------------------------------------------------- reflection

void AdManager::Register(engine::TypeBuilder<AdManager>& t) {
  t.Field("adConfig", &AdManager::adConfig)
      .Field("bannerAdId", &AdManager::bannerAdId)
      .Field("rectAdId", &AdManager::rectAdId)
      .Field("interstitialAdId", &AdManager::interstitialAdId)
      .Field("staticInterstitialAdId", &AdManager::staticInterstitialAdId)
      .Field("rewardedAdId", &AdManager::rewardedAdId);
  // The SDK handles go through the read-only helper, so reflection sees a unit id or null instead
  // of the owning pointers.
  AddAdHandleField(t, "bannerView", &AdManager::bannerView);
  AddAdHandleField(t, "rectView", &AdManager::rectView);
  AddAdHandleField(t, "interstitialAd", &AdManager::interstitialAd);
  AddAdHandleField(t, "rewardedAd", &AdManager::rewardedAd);
  // The two full-screen requests are bound to their Op wrappers, which take no arguments and pass
  // null callbacks, because the real methods expect functions from the caller.
  t.Field("interstitial_loading_panel", &AdManager::interstitial_loading_panel)
      .Field("rewarded_loading_panel", &AdManager::rewarded_loading_panel)
      .Field("RewardGrantedPanel", &AdManager::RewardGrantedPanel)
      .Field("CheckInternet", &AdManager::CheckInternet)
      .Field("isAdSdkInitialized", &AdManager::isAdSdkInitialized)
      .Field("isBannerLoaded", &AdManager::isBannerLoaded)
      .Field("isRectBannerLoaded", &AdManager::isRectBannerLoaded)
      .Op("singletion_creation", &AdManager::singletion_creation)
      .Op("CheckPlatform", &AdManager::CheckPlatform)
      .Op("RequestBannerAd", &AdManager::RequestBannerAd)
      .Op("ShowBannerAd", &AdManager::ShowBannerAd)
      .Op("HideBannerAd", &AdManager::HideBannerAd)
      .Op("DestroyBannerAd", &AdManager::DestroyBannerAd)
      .Op("RequestRectBannerAd", &AdManager::RequestRectBannerAd)
      .Op("ShowRectBannerAd", &AdManager::ShowRectBannerAd)
      .Op("HideRectBannerAd", &AdManager::HideRectBannerAd)
      .Op("DestroyRectBannerAd", &AdManager::DestroyRectBannerAd)
      .Op("RequestInterstitialAd", &AdManager::RequestInterstitialAdOp)
      .Op("RequestRewardedAd", &AdManager::RequestRewardedAdOp)
      .Op("after_ad_", &AdManager::after_ad_)
      .ClassWideInstance("Instance", &AdManager::Instance);
}

namespace {
}

}  // namespace torvane::game
