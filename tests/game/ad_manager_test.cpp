/*
 * Runs the AdManager component against a simulated advert network and checks what it loads, shows,
 * hides and reports. The fixture builds a services object and, for the menu scene, its panels; a
 * test then sets the network's switches, makes a request and runs frames. At the start of each
 * frame the pump ticks the network, which delivers answers to the manager, and the checks read the
 * network's counters, the log, the panels and the callbacks' counts. Network, preferences and log
 * are shared by the process, so they are reset before each test, and switches must be set before
 * the request they should affect.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/registry/value.h"
#include "engine/scene/routine.h"
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "game/ads/ad_manager.h"
#include "game/services/check_internet.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/mobile_ads.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::game {
namespace {

namespace ads = platform::ads;
using engine::GameObject;
using engine::Log;
using engine::World;

constexpr double kFrame = 1.0 / 60.0;

/// Delivers the outside services' answers at the start of every frame, as the game host does.
class ServicePump final : public engine::FrameSystem {
 public:
  // The network advances by unscaled time, so loads still answer when a test sets the time scale
  // to 0.
  void OnFrameStart() override {
    ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime());
    platform::HttpClient::Current().Poll();
  }
};

/// A scene component that runs advert routines, as the menu and gameplay controllers do.
class AdCaller : public engine::Component {};

/// Stands in for the menu controller when the real one is not linked: just the two panels
/// that decide which banner comes back after a full-screen advert.
class MenuPanelsStandIn : public engine::Component {
 public:
  engine::Ref<GameObject> exitPanel;
  engine::Ref<GameObject> setting_panel;
  static void Register(engine::TypeBuilder<MenuPanelsStandIn>& t) {
    // The names registered here must match the ones MakeMenu looks up, since it reaches the fields
    // by name only.
    t.Field("exitPanel", &MenuPanelsStandIn::exitPanel).Field("setting_panel", &MenuPanelsStandIn::setting_panel);
  }
};

const engine::TypeInfo& MenuControllerType() {
  if (const engine::TypeInfo* real = engine::TypeRegistry::Get().Find("MainMenuController")) return *real;
  engine::RegisterComponent<MenuPanelsStandIn>("MainMenuController");
  return *engine::TypeRegistry::Get().Find("MainMenuController");
}

/// What the callbacks of one advert request saw.
struct Calls {
  int loaded = 0;
  int failed = 0;
  int rewarded = 0;
  // Set inside the loaded callback from the network's state at that moment; it stays false if the
  // callback never runs.
  bool coveredWhenLoaded = false;
};

/// The surviving services object as a launch scene carries it.
struct Services {
  // These are plain pointers, valid only while the objects live. After Relaunch or the removal of
  // the root they must not be used.
  GameObject* root = nullptr;
  AdManager* manager = nullptr;
  AdConfig* config = nullptr;
  CheckInternet* probe = nullptr;
  GameObject* interstitialPanel = nullptr;
  GameObject* rewardedPanel = nullptr;
};

/// The menu scene's objects that the manager reads.
struct Menu {
  // Both stay null until a menu is made, which tests use to tell whether the scene already has
  // one.
  GameObject* exitPanel = nullptr;
  GameObject* settingPanel = nullptr;
};

class AdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    engine::Application::Reset();
    engine::PlayerPrefs::DeleteAll();
    Log::Clear();
    platform::AnalyticsService::SetCurrent(&analytics);
    platform::HttpClient::SetCurrent(&http);
    world.AddSystem(&pump);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment"});
    // The extra hook runs after the menu is built, so it can switch the new panels on or off. It
    // is looked up when the scene is created, so a test may assign it any time before loading.
    world.SetSceneSource([this](const std::string& name) -> engine::SceneCreator {
      return [this, name] {
        if (name == "MainMenu") menu = MakeMenu();
        if (sceneExtra) sceneExtra();
      };
    });
  }
  void TearDown() override {
    torvane::test_support::TestRun::Current().Reinstall();
    torvane::test_support::TestRun::Current().Reinstall();
  }

  /// Drops every object and starts the outside services over, as a relaunch does.
  void Relaunch() {
    // Objects go first, while the network they may still use holds its state. Preferences are
    // kept, so a test that needs them empty clears them itself. The menu pointers are dropped
    // because their objects are gone.
    world.DestroyEverything();
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    Log::Clear();
    menu = {};
  }

  static GameObject* Panel(GameObject* parent, const std::string& name) {
    GameObject* p = GameObject::Create(name);
    // With a null parent the panel stays a root object, as the menu's panels do.
    if (parent) p->transform().SetParent(&parent->transform());
    p->SetActive(false);
    return p;
  }

  Services MakeServices(bool connected = true, GameObject* parent = nullptr) {
    // Everything is wired before EndConstruction, so the manager has its config, probe and panels
    // when the first frame runs. Passing false for the connection holds back the SDK start and
    // with it the start-up banners.
    world.BeginConstruction();
    Services s;
    s.root = GameObject::Create("Services");
    if (parent) s.root->transform().SetParent(&parent->transform());
    s.config = s.root->AddComponent<AdConfig>();
    s.probe = s.root->AddComponent<CheckInternet>();
    s.probe->SetEnabled(false);  // the test decides what the probe reports
    s.probe->isavailable = connected;
    s.interstitialPanel = Panel(s.root, "InterstitialLoading");
    s.rewardedPanel = Panel(s.root, "RewardedLoading");
    s.manager = s.root->AddComponent<AdManager>();
    s.manager->adConfig = s.config;
    s.manager->CheckInternet = s.probe;
    s.manager->interstitial_loading_panel = s.interstitialPanel;
    s.manager->rewarded_loading_panel = s.rewardedPanel;
    s.manager->RewardGrantedPanel = Panel(s.root, "RewardGranted");
    world.EndConstruction();
    return s;
  }

  // The controller sits on an inactive object so that only its panel fields take part.
  Menu MakeMenu() {
    Menu m;
    GameObject* holder = GameObject::Create("MenuController");
    holder->SetActive(false);
    engine::Component* controller = holder->AddComponent(MenuControllerType());
    m.exitPanel = Panel(nullptr, "ExitPanel");
    m.settingPanel = Panel(nullptr, "SettingPanel");
    std::string error;
    EXPECT_TRUE(controller->type()->FindField("exitPanel")->set(*controller, engine::RefValue{m.exitPanel->id()}, error));
    EXPECT_TRUE(
        controller->type()->FindField("setting_panel")->set(*controller, engine::RefValue{m.settingPanel->id()}, error));
    return m;
  }

  // The switch completes during the next frame, hence the frame before the check. A failed ASSERT
  // here leaves only this helper; the calling test goes on.
  void LoadScene(const std::string& name) {
    world.LoadScene(name);
    Frames(1);
    ASSERT_EQ(world.activeSceneName(), name);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  /// Runs frames until this much real time has passed.
  void RunFor(double seconds) {
    // Measures unscaled time, so it also ends while the scene is frozen. The small tolerance
    // absorbs rounding: RunFor(1) should take 60 frames, and a sum a hair below 1 would otherwise
    // add a 61st.
    const double end = world.unscaledTime() + seconds - 1e-9;
    while (world.unscaledTime() < end) world.RunFrame(kFrame);
  }

  AdCaller* MakeCaller() { return GameObject::Create("Caller")->AddComponent<AdCaller>(); }

  void RequestInterstitial(AdCaller* caller, AdManager* manager, Calls& calls) {
    // Starting the routine runs it up to its first wait, so the loading panel is already up on
    // return. The callbacks hold the counters by reference, so the Calls object must outlive the
    // routine.
    caller->StartCoroutine(manager->RequestInterstitialAd(
        [&calls] {
          ++calls.loaded;
          calls.coveredWhenLoaded = ads::AdNetwork::Current().InterstitialOpen();
        },
        [&calls] { ++calls.failed; }));
  }

  int EventCount(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for each event of that name and 0 otherwise.
    for (const auto& e : analytics.Events()) n += e.name == name;
    return n;
  }

  static std::vector<ads::AdNetwork::BannerOnScreen> BannersOfSize(ads::AdSize size) {
    // Size is what tells the two kinds apart, since in the editor both use the same test unit. The
    // result is a copy, so call again after showing or hiding to see the new state.
    std::vector<ads::AdNetwork::BannerOnScreen> out;
    for (const auto& b : ads::AdNetwork::Current().Banners())
      if (b.size == size) out.push_back(b);
    return out;
  }

  // Destroyed after the world, which still reaches them while it shuts down.
  platform::AnalyticsService analytics;
  platform::ScriptedHttpClient http;
  ServicePump pump;
  Menu menu;
  std::function<void()> sceneExtra;
  World world;
};

// ---------------------------------------------------------------- creation and start-up

TEST_F(AdManagerTest, FirstManagerSurvivesAsARootAndALaterCopyRemovesItsObject) {
  // Starting under a parent makes the root check meaningful: the manager has to detach its object,
  // as only a root can be kept across scene loads.
  GameObject* holder = GameObject::Create("Holder");
  Services first = MakeServices(true, holder);
  Frames(1);
  ASSERT_EQ(AdManager::Instance.get(), first.manager);
  EXPECT_EQ(first.root->transform().parent(), nullptr);
  EXPECT_TRUE(first.root->dontDestroyOnLoad());

  // A Ref rather than a pointer, because the copy is expected to be destroyed and the test then
  // asks whether it still exists.
  engine::Ref<GameObject> secondRoot;
  sceneExtra = [&] { secondRoot = MakeServices().root; };
  LoadScene("MainMenu");
  Frames(1);

  EXPECT_FALSE(secondRoot) << "the copy in the new scene removes its whole object";
  EXPECT_EQ(AdManager::Instance.get(), first.manager);
  EXPECT_EQ(engine::FindObjectsOfType<AdManager>(true).size(), 1u);
  EXPECT_EQ(first.manager->interstitial_loading_panel.get(), first.interstitialPanel);
  EXPECT_EQ(ads::AdNetwork::Current().InitializeRequests(), 1) << "the copy must not start the SDK again";
}

TEST_F(AdManagerTest, UnitsFollowThePlatform) {
  Services s = MakeServices();
  AdConfig& c = *s.config;
  c.androidBannerAdId = "and/banner";
  c.androidRectAdId = "and/rect";
  c.androidInterstitialAdId = "and/inter";
  c.androidStaticInterstitialAdId = "and/static";
  c.androidRewardedAdId = "and/rewarded";
  c.iosBannerAdId = "ios/banner";
  c.iosRectAdId = "ios/rect";
  c.iosInterstitialAdId = "ios/inter";
  c.iosStaticInterstitialAdId = "ios/static";
  c.iosRewardedAdId = "ios/rewarded";

  // In the editor the real ids are ignored: both banner kinds share one test unit and both
  // interstitial kinds another, so five fields hold three distinct values.
  const std::string banner(ads::AdNetwork::kTestBannerUnit), inter(ads::AdNetwork::kTestInterstitialUnit),
      rewarded(ads::AdNetwork::kTestRewardedUnit);
  struct Case {
    engine::RuntimePlatform platform;
    std::vector<std::string> units;  // banner, rect, interstitial, static interstitial, rewarded
  };
  const Case cases[] = {
      {engine::RuntimePlatform::Android, {"and/banner", "and/rect", "and/inter", "and/static", "and/rewarded"}},
      {engine::RuntimePlatform::IPhonePlayer, {"ios/banner", "ios/rect", "ios/inter", "ios/static", "ios/rewarded"}},
      {engine::RuntimePlatform::Editor, {banner, banner, inter, inter, rewarded}},
  };
  for (const Case& k : cases) {
    engine::Application::SetPlatform(k.platform);
    // Called directly to choose the units again for the new platform. The vector below must list
    // the fields in the order of Case::units.
    s.manager->CheckPlatform();
    const AdManager& m = *s.manager;
    EXPECT_EQ((std::vector<std::string>{m.bannerAdId, m.rectAdId, m.interstitialAdId, m.staticInterstitialAdId,
                                        m.rewardedAdId}),
              k.units)
        << engine::Application::PlatformName(k.platform);
  }
}

TEST_F(AdManagerTest, SdkStartsOnlyOnceTheProbeHasSeenAConnection) {
  Services s = MakeServices(false);
  // Two seconds offline must start nothing, yet events are already routed to the main thread, so
  // that step does not wait for the connection.
  RunFor(2);
  EXPECT_TRUE(ads::MobileAds::EventsOnMainThread());
  EXPECT_EQ(ads::AdNetwork::Current().InitializeRequests(), 0);
  EXPECT_FALSE(s.manager->isAdSdkInitialized);
  EXPECT_TRUE(ads::AdNetwork::Current().Banners().empty());

  s.probe->isavailable = true;
  Frames(3);
  EXPECT_EQ(ads::AdNetwork::Current().InitializeRequests(), 1);
  EXPECT_TRUE(s.manager->isAdSdkInitialized);
  EXPECT_TRUE(Log::Contains("Advertising SDK initialized successfully."));

  // Losing and regaining the connection must not start the SDK a second time, so the request count
  // stays at 1.
  s.probe->isavailable = false;
  Frames(2);
  s.probe->isavailable = true;
  Frames(2);
  EXPECT_EQ(ads::AdNetwork::Current().InitializeRequests(), 1);
}

TEST_F(AdManagerTest, BannersAtStartUpDependOnThePlayerStage) {
  struct Case {
    int gameSession;  // 0: key absent
    bool banners;
  };
  // Only a stored value of 1 holds the banners back; an absent key, 2 and 3 all allow them.
  for (const Case k : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, true}}) {
    Relaunch();
    // Relaunch keeps preferences, so the previous case's GameSession has to be removed for the
    // absent-key case to hold.
    engine::PlayerPrefs::DeleteAll();
    if (k.gameSession) engine::PlayerPrefs::SetInt("GameSession", k.gameSession);
    Services s = MakeServices();
    Frames(3);
    const auto standard = BannersOfSize(ads::AdSize::Banner);
    const auto rect = BannersOfSize(ads::AdSize::MediumRectangle);
    SCOPED_TRACE("GameSession " + std::to_string(k.gameSession));
    ASSERT_EQ(standard.size(), k.banners ? 1u : 0u);
    ASSERT_EQ(rect.size(), k.banners ? 1u : 0u);
    EXPECT_FALSE(ads::AdNetwork::Current().BannerShown()) << "banners wait for a caller to show them";
    EXPECT_FALSE(ads::AdNetwork::Current().RectShown());
    if (!k.banners) {
      // With no view made at start-up, the show calls must neither create one nor log success.
      s.manager->ShowBannerAd();
      s.manager->ShowRectBannerAd();
      EXPECT_TRUE(ads::AdNetwork::Current().Banners().empty());
      EXPECT_FALSE(Log::Contains("Banner ad is displayed successfully."));
      continue;
    }
    EXPECT_EQ(standard[0].position, ads::AdPosition::Top);
    EXPECT_EQ(rect[0].position, ads::AdPosition::BottomLeft);
    EXPECT_TRUE(Log::Contains("banner loaded"));
    EXPECT_TRUE(Log::Contains("Rect banner loaded"));
  }
}

// ---------------------------------------------------------------- banners

TEST_F(AdManagerTest, EachBannerRequestReplacesTheViewOfItsKind) {
  Services s = MakeServices(false);  // no start-up banners
  s.config->bannerAdPosition = BannerPosition::BottomRight;
  s.config->rectAdPosition = BannerPosition::Center;
  // Member pointers let one loop put both banner kinds through the same steps, so the two sets of
  // methods are held to the same behaviour.
  struct Kind {
    const char* name;
    void (AdManager::*request)();
    void (AdManager::*show)();
    void (AdManager::*hide)();
    void (AdManager::*destroy)();
    std::unique_ptr<ads::BannerView> AdManager::*view;
    ads::AdSize size;
    ads::AdPosition position;
  };
  const Kind kinds[] = {
      {"banner", &AdManager::RequestBannerAd, &AdManager::ShowBannerAd, &AdManager::HideBannerAd,
       &AdManager::DestroyBannerAd, &AdManager::bannerView, ads::AdSize::Banner, ads::AdPosition::BottomRight},
      {"rect", &AdManager::RequestRectBannerAd, &AdManager::ShowRectBannerAd, &AdManager::HideRectBannerAd,
       &AdManager::DestroyRectBannerAd, &AdManager::rectView, ads::AdSize::MediumRectangle, ads::AdPosition::Center},
  };
  AdManager& m = *s.manager;
  // The first request creates a view and showing it makes the difference visible: the second
  // request must destroy it and leave a single hidden one. No frame runs here, so none of this may
  // depend on the load having answered.
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    Log::Clear();
    (m.*k.request)();
    (m.*k.show)();
    (m.*k.request)();
    EXPECT_TRUE(Log::Contains("Destroying banner view."));
    auto views = BannersOfSize(k.size);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_FALSE(views[0].shown) << "the replacement starts hidden";
    EXPECT_EQ(views[0].position, k.position);
    EXPECT_EQ(views[0].adUnitId, ads::AdNetwork::kTestBannerUnit);

    Log::Clear();
    (m.*k.show)();
    EXPECT_TRUE(BannersOfSize(k.size)[0].shown);
    EXPECT_TRUE(Log::Contains("Banner ad is displayed successfully."));
    (m.*k.hide)();
    EXPECT_FALSE(BannersOfSize(k.size)[0].shown);
    (m.*k.destroy)();
    EXPECT_TRUE(BannersOfSize(k.size).empty());
    EXPECT_FALSE(m.*k.view);

    Log::Clear();
    (m.*k.show)();
    (m.*k.hide)();
    (m.*k.destroy)();
    EXPECT_TRUE(Log::Lines().empty()) << "without a view these do nothing";
  }
  // Two kinds with two requests each make four loads. Start-up banners would raise the count,
  // which is why the services begin offline.
  EXPECT_EQ(ads::AdNetwork::Current().LoadCount(ads::AdFormat::Banner), 4u);
}

TEST_F(AdManagerTest, FailedStandardBannerLoadClearsItsFlag) {
  Services s = MakeServices(false);
  Frames(1);
  ads::AdNetwork::Current().SetLoadSucceeds(false);
  s.manager->RequestBannerAd();
  // Raised by hand after the request, so only the failed load's handler can account for the flag
  // being down a frame later.
  s.manager->isBannerLoaded = true;
  Frames(1);
  EXPECT_FALSE(s.manager->isBannerLoaded);
}

TEST_F(AdManagerTest, StandardBannerClickIsReportedAtOnceAndRectClickOneFrameLater) {
  Services s = MakeServices(false);
  Frames(1);  // start-up switches the SDK's events onto the main thread
  s.manager->RequestBannerAd();
  s.manager->RequestRectBannerAd();
  Frames(1);
  s.manager->ShowBannerAd();
  s.manager->ShowRectBannerAd();
  const auto standard = BannersOfSize(ads::AdSize::Banner);
  const auto rect = BannersOfSize(ads::AdSize::MediumRectangle);
  ASSERT_EQ(standard.size(), 1u);
  ASSERT_EQ(rect.size(), 1u);

  // Both kinds report the same event name, so the test reads a running total: 1 after the first
  // click, still 1 a frame after the rect click, and 2 one frame later.
  ASSERT_TRUE(ads::AdNetwork::Current().ClickBanner(standard[0].id));
  Frames(1);
  EXPECT_EQ(EventCount("banner_ad_click_recorded"), 1);

  ASSERT_TRUE(ads::AdNetwork::Current().ClickBanner(rect[0].id));
  Frames(1);
  EXPECT_EQ(EventCount("banner_ad_click_recorded"), 1);
  Frames(1);
  EXPECT_EQ(EventCount("banner_ad_click_recorded"), 2);
}

// ---------------------------------------------------------------- interstitial

TEST_F(AdManagerTest, InterstitialWaitsInRealTimeWhileTheSceneIsFrozen) {
  Services s = MakeServices();
  Frames(3);
  // A visible rect banner is needed to prove that the request hides it.
  s.manager->ShowRectBannerAd();
  ASSERT_TRUE(ads::AdNetwork::Current().RectShown());
  auto& network = ads::AdNetwork::Current();
  // The timeline from the request is: load asked for at 1.0 s, answered at 1.5 s, shown at 3.5 s.
  // The checks fall at 0.95, 1.05, 1.55, 3.35 and 3.65 s, on either side of those moments.
  network.SetLoadLatency(0.5);
  // Keeps the advert open until the test closes it, so the covered state can be checked without
  // racing an automatic close.
  network.SetHoldFullScreen(true);
  world.SetTimeScale(0);

  Calls calls;
  RequestInterstitial(MakeCaller(), s.manager, calls);
  EXPECT_TRUE(s.interstitialPanel->activeSelf());
  EXPECT_FALSE(network.RectShown());
  EXPECT_TRUE(Log::Contains("Loading the interstitial ad."));

  RunFor(0.95);
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 0u) << "the load waits one real second";
  RunFor(0.1);
  ASSERT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 1u);
  EXPECT_EQ(network.Loads().back().adUnitId, ads::AdNetwork::kTestInterstitialUnit);
  RunFor(0.5);
  EXPECT_TRUE(Log::Contains("Interstitial ad loaded with response: "));
  EXPECT_EQ(s.manager->interstitialAd->GetAdUnitId(), ads::AdNetwork::kTestInterstitialUnit);

  RunFor(1.8);  // 3.35 s after the request: the 2 s show delay is still running
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Interstitial), 0u);
  EXPECT_TRUE(s.interstitialPanel->activeSelf());
  EXPECT_EQ(calls.loaded, 0);

  RunFor(0.3);
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Interstitial), 1u);
  EXPECT_TRUE(network.InterstitialOpen());
  EXPECT_FALSE(s.interstitialPanel->activeSelf());
  EXPECT_EQ(calls.loaded, 1);
  EXPECT_TRUE(calls.coveredWhenLoaded) << "onAdLoaded runs while the advert covers the screen";
  EXPECT_EQ(calls.failed, 0);

  ASSERT_TRUE(network.CloseFullScreen());
  RunFor(1);
  EXPECT_EQ(calls.loaded, 1) << "the close is not reported to the caller";
  // The whole flow has to leave the caller's time scale alone, unlike a rewarded request.
  EXPECT_EQ(world.timeScale(), 0);
}

TEST_F(AdManagerTest, InterstitialCallbacksNeverReachACallerThatIsGone) {
  Services s = MakeServices();
  Frames(3);
  auto& network = ads::AdNetwork::Current();

  // Gone before the load was asked for: nothing is loaded and the panel does not stay up.
  Calls early;
  AdCaller* caller = MakeCaller();
  RequestInterstitial(caller, s.manager, early);
  // Half a second falls inside the one-second wait before loading, so destroying the caller ends
  // the routine before any load is asked for.
  RunFor(0.5);
  engine::Destroy(caller->gameObject());
  Frames(2);
  EXPECT_FALSE(s.interstitialPanel->activeSelf());
  RunFor(4);
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 0u);

  // Gone while the loaded advert waits to show: the manager still shows it and clears the panel.
  Calls late;
  caller = MakeCaller();
  RequestInterstitial(caller, s.manager, late);
  // At 1.2 s the load has been asked for and the two-second show delay is running. The further 2.5
  // s reach 3.7 s, past the show at about 3 s.
  RunFor(1.2);
  ASSERT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 1u);
  engine::Destroy(caller->gameObject());
  RunFor(2.5);
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Interstitial), 1u);
  EXPECT_FALSE(s.interstitialPanel->activeSelf());
  // One sum covers both requests: no callback of either kind may run once its caller is destroyed.
  EXPECT_EQ(early.loaded + early.failed + late.loaded + late.failed, 0);
}

// ---------------------------------------------------------------- failure handling

TEST_F(AdManagerTest, FullScreenFailuresFollowTheTable) {
  enum class Kind { Interstitial, Rewarded };
  struct Row {
    const char* situation;
    Kind kind;
    // The defaults describe a flow where everything works, so each row names only what departs
    // from that and what it expects. Designated initializers must keep the order of these fields.
    bool connected = true;
    bool loadOk = true;
    bool showOk = true;
    bool rewardEarned = true;
    bool anotherAdOpen = false;
    // expected
    std::size_t loads = 1;
    // Counts onAdLoaded, which runs when the show is attempted. It is therefore 1 even if the
    // advert then fails to open, but 0 if it cannot be shown after the wait.
    int loaded = 0;
    // Rises only for a load error; being offline, not showable or unable to open does not call
    // onAdFailed.
    int failed = 0;
    int rewards = 0;
    const char* errorLine = nullptr;
    bool afterAd = false;  // the menu banner comes back once the advert closes
  };
  const Row rows[] = {
      {.situation = "no connection, interstitial", .kind = Kind::Interstitial, .connected = false, .loads = 0},
      {.situation = "interstitial load error", .kind = Kind::Interstitial, .loadOk = false, .failed = 1,
       .errorLine = "Interstitial ad failed to load: "},
      {.situation = "interstitial not showable after the wait", .kind = Kind::Interstitial, .showOk = false,
       .errorLine = "Ad is not loaded. Cannot show the ad."},
      {.situation = "interstitial fails to open", .kind = Kind::Interstitial, .anotherAdOpen = true, .loaded = 1},
      {.situation = "interstitial shown and closed", .kind = Kind::Interstitial, .loaded = 1, .afterAd = true},
      {.situation = "no connection, rewarded", .kind = Kind::Rewarded, .connected = false, .loads = 0},
      {.situation = "rewarded load error", .kind = Kind::Rewarded, .loadOk = false,
       .errorLine = "Rewarded ad failed to load: No fill"},
      {.situation = "rewarded not showable within 3 s", .kind = Kind::Rewarded, .showOk = false,
       .errorLine = "Ad is not loaded or cannot be shown. Hiding loading panel."},
      {.situation = "rewarded fails to open", .kind = Kind::Rewarded, .anotherAdOpen = true},
      {.situation = "rewarded closed before the reward", .kind = Kind::Rewarded, .rewardEarned = false,
       .afterAd = true},
      {.situation = "rewarded watched to the end", .kind = Kind::Rewarded, .rewards = 1, .afterAd = true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    Relaunch();
    Services s = MakeServices(row.connected);
    // The menu scene is loaded because only there does a banner come back after an advert, which
    // the afterAd column checks.
    LoadScene("MainMenu");
    Frames(2);
    auto& network = ads::AdNetwork::Current();
    network.SetLoadSucceeds(row.loadOk);
    network.SetShowSucceeds(row.showOk);
    network.SetRewardEarned(row.rewardEarned);
    // Holds the other advert for the rest of the row. It stays open, so the manager's own advert
    // loads but cannot open.
    std::shared_ptr<ads::InterstitialAd> blocker;
    if (row.anotherAdOpen) {
      network.SetHoldFullScreen(true);
      ads::InterstitialAd::Load("test/blocker", {}, [&](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError*) {
        blocker = std::move(ad);
      });
      Frames(1);
      ASSERT_TRUE(blocker);
      blocker->Show();
      Frames(1);
      ASSERT_TRUE(network.OpenFullScreen());
    }
    Log::Clear();
    const std::size_t loadsBefore = network.Loads().size();
    // Banner loads are left out so that start-up banners do not count. With two banner loads and
    // the blocker, 3 - 2 gives a baseline of 1; a further interstitial makes 4 - 2 - 1 = 1, the
    // row's expected count.
    const std::size_t fullScreenLoadsBefore = loadsBefore - network.LoadCount(ads::AdFormat::Banner);
    world.SetTimeScale(0);

    Calls calls;
    GameObject* panel = nullptr;
    if (row.kind == Kind::Interstitial) {
      RequestInterstitial(MakeCaller(), s.manager, calls);
      panel = s.interstitialPanel;
    } else {
      s.manager->RequestRewardedAd([&calls] { ++calls.rewarded; });
      EXPECT_EQ(world.timeScale(), 1) << "every rewarded request sets the time scale to 1 first";
      // Freezes the scene again after the request has set the scale to 1, so the waits are shown
      // to run in real time for both kinds.
      world.SetTimeScale(0);
      panel = s.rewardedPanel;
    }
    EXPECT_EQ(panel->activeSelf(), row.connected) << "the loading panel covers the wait";

    // Ten seconds outlast the slowest row, a rewarded advert with a 3 s delay followed by 3 s of
    // retries.
    RunFor(10);
    EXPECT_EQ(network.Loads().size() - network.LoadCount(ads::AdFormat::Banner) - fullScreenLoadsBefore, row.loads);
    EXPECT_EQ(calls.loaded, row.loaded);
    EXPECT_EQ(calls.failed, row.failed);
    EXPECT_EQ(calls.rewarded, row.rewards);
    EXPECT_FALSE(panel->activeSelf()) << "every outcome hides the loading panel again";
    if (row.errorLine) {
      EXPECT_TRUE(Log::Contains(row.errorLine));
    }
    EXPECT_EQ(network.BannerShown(), row.afterAd);
  }
}

// ---------------------------------------------------------------- rewarded

TEST_F(AdManagerTest, RewardedShowsThreeRealSecondsAfterLoadingAndPaysOnce) {
  Services s = MakeServices();
  Frames(3);
  auto& network = ads::AdNetwork::Current();
  // Unlike an interstitial, the rewarded load is asked for at once: it answers at 0.5 s and the
  // show follows 3 s later, at 3.5 s. The checks at 3.4 and 3.6 s bracket it.
  network.SetLoadLatency(0.5);
  network.SetHoldFullScreen(true);

  int rewards = 0;
  s.manager->RequestRewardedAd([&] { ++rewards; });
  world.SetTimeScale(0);  // frozen again right after, as a pause would
  EXPECT_TRUE(s.rewardedPanel->activeSelf());
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Rewarded), 1u);
  EXPECT_TRUE(Log::Contains("Loading the rewarded ad."));

  RunFor(3.4);
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Rewarded), 0u);
  EXPECT_TRUE(s.rewardedPanel->activeSelf());
  EXPECT_TRUE(Log::Contains("Rewarded ad loaded successfully: "));

  RunFor(0.2);
  EXPECT_TRUE(network.RewardedOpen());
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(s.rewardedPanel->activeSelf());

  ASSERT_TRUE(network.CloseFullScreen());
  RunFor(1);
  // Closing must not pay again; the reward was already granted while the advert was open.
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdManagerTest, RewardedKeepsTryingToShowForThreeSecondsAfterTheDelay) {
  Services s = MakeServices();
  Frames(3);
  auto& network = ads::AdNetwork::Current();
  network.SetShowSucceeds(false);

  int rewards = 0;
  s.manager->RequestRewardedAd([&] { ++rewards; });
  RunFor(4.5);  // past the 3 s delay, inside the 3 s of retries
  EXPECT_TRUE(s.rewardedPanel->activeSelf());
  // At 4.5 s the retries are still running, so the next try succeeds. The show count of 1 also
  // proves that the earlier refused tries were not counted as shows.
  network.SetShowSucceeds(true);
  Frames(2);
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Rewarded), 1u);
  EXPECT_EQ(rewards, 1);

  network.SetShowSucceeds(false);
  s.manager->RequestRewardedAd([&] { ++rewards; });
  // The delay and the retries end together at about 6 s, so the panel is still up at 5.9 s and
  // down at 6.2 s.
  RunFor(5.9);
  EXPECT_TRUE(s.rewardedPanel->activeSelf());
  EXPECT_FALSE(Log::Contains("Ad is not loaded or cannot be shown."));
  RunFor(0.3);
  EXPECT_FALSE(s.rewardedPanel->activeSelf());
  EXPECT_TRUE(Log::Contains("Ad is not loaded or cannot be shown. Hiding loading panel."));
  // Allowing shows again after the retries ended must change nothing, otherwise an advert could
  // open long after the player gave up on it.
  network.SetShowSucceeds(true);
  RunFor(2);
  EXPECT_EQ(network.ShowCount(ads::AdFormat::Rewarded), 1u) << "the retries have ended";
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdManagerTest, NewRewardedRequestDestroysThePreviousAdvert) {
  Services s = MakeServices();
  Frames(3);
  auto& network = ads::AdNetwork::Current();
  network.SetShowSucceeds(false);  // keep the first advert waiting
  s.manager->RequestRewardedAd(nullptr);
  Frames(2);
  // This extra shared pointer keeps the first advert alive after the manager drops it, so its
  // destroyed state can be read.
  const std::shared_ptr<ads::RewardedAd> first = s.manager->rewardedAd;
  ASSERT_TRUE(first);
  s.manager->RequestRewardedAd(nullptr);
  // Checked before another frame runs: the old advert is destroyed inside the request itself, and
  // the manager holds none until the new load answers.
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_FALSE(s.manager->rewardedAd);
}

// ---------------------------------------------------------------- after a full-screen advert

TEST_F(AdManagerTest, AfterAdRestoresTheMenuBannerThatFitsTheOpenPanels) {
  struct Row {
    const char* scene;
    bool exitOpen;
    bool settingOpen;
    bool loadingVisible;
    bool rectShownBefore;
    bool banner;  // expected afterwards
    bool rect;
  };
  // The rows spell out the choice: nothing outside the main menu or while a loading panel is
  // visible, the rect banner when the exit or settings panel is open, and the standard banner
  // otherwise. The last row also proves that a rect banner already on screen is hidden while
  // loading.
  const Row rows[] = {
      {"SnowEnvironment", false, false, false, false, false, false},
      {"SnowEnvironment", true, false, false, false, false, false},
      {"MainMenu", false, false, false, false, true, false},
      {"MainMenu", false, false, true, false, false, false},
      {"MainMenu", true, false, false, false, false, true},
      {"MainMenu", false, true, false, false, false, true},
      {"MainMenu", true, false, true, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scene) + (row.exitOpen ? " exit" : "") + (row.settingOpen ? " settings" : "") +
                 (row.loadingVisible ? " loading" : ""));
    Relaunch();
    Services s = MakeServices();
    sceneExtra = [&] {
      if (row.exitOpen || row.settingOpen) {
        // The gameplay scene makes no menu of its own, so one is added there to show that an open
        // exit panel is ignored outside the main menu.
        if (!menu.exitPanel) menu = MakeMenu();
        menu.exitPanel->SetActive(row.exitOpen);
        menu.settingPanel->SetActive(row.settingOpen);
      }
    };
    LoadScene(row.scene);
    Frames(2);
    ASSERT_EQ(BannersOfSize(ads::AdSize::Banner).size(), 1u);
    if (row.rectShownBefore) s.manager->ShowRectBannerAd();
    s.rewardedPanel->SetActive(row.loadingVisible);

    // Called directly, so the choice of banner is tested without waiting for an advert to close.
    s.manager->after_ad_();
    EXPECT_EQ(ads::AdNetwork::Current().BannerShown(), row.banner);
    EXPECT_EQ(ads::AdNetwork::Current().RectShown(), row.rect);
  }
}

TEST_F(AdManagerTest, InterstitialFromTheMenuSettingsBringsBackTheRectBanner) {
  Services s = MakeServices();
  LoadScene("MainMenu");
  Frames(2);
  // The open settings panel is what should turn the restored banner from the standard one into the
  // rect one.
  menu.settingPanel->SetActive(true);
  s.manager->HideBannerAd();

  Calls calls;
  RequestInterstitial(MakeCaller(), s.manager, calls);
  // Passes the one-second wait and the two-second show delay. The network is not told to hold
  // full-screen adverts, so this one can close without help.
  RunFor(3.5);
  EXPECT_EQ(calls.loaded, 1);
  Frames(3);  // the advert closes by itself, then the close handler runs a frame later
  EXPECT_FALSE(ads::AdNetwork::Current().InterstitialOpen());
  EXPECT_TRUE(ads::AdNetwork::Current().RectShown());
  EXPECT_FALSE(ads::AdNetwork::Current().BannerShown());
}

// ---------------------------------------------------------------- the services prefab

TEST_F(AdManagerTest, ServicesPrefabLoadsWithEveryReferenceSet) {
  engine::SceneFiles files(TORVANE_SOURCE_ASSETS);
  const auto problem = files.ValidatePrefab("services");
  // The message is only evaluated when the check fails, so the empty optional is not dereferenced
  // on success.
  ASSERT_FALSE(problem.has_value()) << *problem;

  GameObject* root = files.InstantiatePrefab("services");
  ASSERT_NE(root, nullptr);
  Frames(1);
  AdManager* manager = root->GetComponent<AdManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(AdManager::Instance.get(), manager);
  EXPECT_TRUE(root->dontDestroyOnLoad());
  EXPECT_TRUE(manager->adConfig);
  EXPECT_EQ(manager->CheckInternet.get(), root->GetComponent<CheckInternet>());
  // The loop goes over the addresses of the manager's own references, so an unset one fails the
  // ASSERT before it is dereferenced.
  for (const auto* panel : {&manager->interstitial_loading_panel, &manager->rewarded_loading_panel,
                            &manager->RewardGrantedPanel}) {
    ASSERT_TRUE(*panel);
    EXPECT_TRUE((*panel)->transform().IsChildOf(root->transform())) << (*panel)->name() << " must survive with it";
    EXPECT_FALSE((*panel)->activeSelf());
  }
  // The grant writes its message into the first child of the panel's first child.
  ASSERT_GE(manager->RewardGrantedPanel->transform().childCount(), 1u);
  // The check above guarantees that child 0 exists before it is fetched here.
  ASSERT_GE(manager->RewardGrantedPanel->transform().GetChild(0)->childCount(), 1u);

  // The probe on the same object reports the connection, so the SDK starts.
  RunFor(0.5);
  // The prefab's probe is left running, unlike in MakeServices, so this covers the real path from
  // probe to SDK start.
  EXPECT_TRUE(manager->CheckInternet->isavailable);
  EXPECT_TRUE(manager->isAdSdkInitialized);
}

}  // namespace
}  // namespace torvane::game
