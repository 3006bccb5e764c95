// Random orders of the test network's events over the advert managers: whatever happens, and in
// whatever order, every reward callback grants exactly one reward and no flow leaves its loading
// panel up. A failure prints the seed and the steps; more runs:
//   TORVANE_AD_FLOW_RUNS=2000 build/dev/torvane_tests --gtest_filter='AdFlowsProperty*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/scene/routine.h"
#include "engine/app/application.h"
#include "tests/support/test_run.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "game/ads/ad_config.h"
#include "game/ads/ad_ids.h"
#include "game/ads/ad_manager.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ads_properties.h"
#include "game/ads/cross_platform_ads.h"
#include "game/services/check_internet.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::game {
namespace {

namespace ads = platform::ads;
using engine::GameObject;
using engine::World;

// Length of one simulated frame in seconds. The frame counts below convert through it: 30 frames
// are half a second, 300 are five seconds.
constexpr double kFrame = 1.0 / 60.0;

// Moves adverts and web answers forward once per frame. The network gets unscaled time, so a
// changed time scale cannot stretch a load's latency.
class Pump final : public engine::FrameSystem {
 public:
  void OnFrameStart() override {
    ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime());
    platform::HttpClient::Current().Poll();
  }
};

/// A scene object that starts interstitial routines, as the game's controllers do; gone with its scene.
class FlowCaller : public engine::Component {};

// atoi gives 0 for text that does not start with a number, so an unset variable, "abc", "0" and
// "-5" all fall back to 40 runs, while "2000" gives 2000.
int Runs() {
  const char* env = std::getenv("TORVANE_AD_FLOW_RUNS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 40;
}

class AdFlowsPropertyTest : public ::testing::Test {
 protected:
  // Both services are current before the test body builds its first FlowRun, whose frames already
  // poll the HTTP client. As fixture members they outlive each run.
  void SetUp() override {
    platform::AnalyticsService::SetCurrent(&analytics);
    platform::HttpClient::SetCurrent(&http);
  }
  void TearDown() override {
    platform::AnalyticsService::SetCurrent(nullptr);
    platform::HttpClient::SetCurrent(nullptr);
  }

  platform::AnalyticsService analytics;
  platform::ScriptedHttpClient http;
};

/// One random run: its own world, managers and network.
struct FlowRun {
  // The network, application, preferences and log are shared by the whole process, so they are
  // cleared before the managers exist. Otherwise one run's reward callbacks and opened pages would
  // count against the next run's totals.
  explicit FlowRun(unsigned seed) : rng(seed) {
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    engine::Application::Reset();
    engine::PlayerPrefs::DeleteAll();
    engine::Log::Clear();
    world.AddSystem(&pump);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment"});
    // The scene name is ignored: whichever scene loads gets a fresh caller and promotion, so taps
    // keep working after a switch.
    world.SetSceneSource([this](const std::string&) -> engine::SceneCreator { return [this] { MakeSceneObjects(); }; });

    world.BeginConstruction();
    GameObject* services = GameObject::Create("Services");
    auto* config = services->AddComponent<AdConfig>();
    auto* probe = services->AddComponent<CheckInternet>();
    // With the component disabled, the connection stays as set on the next line, and the run does
    // not depend on a real probe's answer.
    probe->SetEnabled(false);
    probe->isavailable = true;
    interstitialPanel = Hidden(services, "InterstitialLoading");
    rewardedPanel = Hidden(services, "RewardedLoading");
    manager = services->AddComponent<AdManager>();
    manager->adConfig = config;
    manager->CheckInternet = probe;
    manager->interstitial_loading_panel = interstitialPanel;
    manager->rewarded_loading_panel = rewardedPanel;
    manager->RewardGrantedPanel = Hidden(services, "RewardGranted");
    GameObject* selfContained = GameObject::Create("Ads");
    auto* ids = selfContained->AddComponent<AdIDs>();
    simple = selfContained->AddComponent<AdsManager>();
    simple->isTestAds = true;
    simple->adUnitIds = ids;
    // No scene has been loaded yet, so the first set of scene objects is made by hand.
    MakeSceneObjects();
    world.EndConstruction();
    Frames(3);
  }

  // Makes an inactive child of the given object, so a panel seen active later was switched on
  // during the run.
  static GameObject* Hidden(GameObject* parent, const std::string& name) {
    GameObject* p = GameObject::Create(name);
    p->transform().SetParent(&parent->transform());
    p->SetActive(false);
    return p;
  }

  /// What every scene brings: a caller of interstitials and a cross promotion with a tappable video.
  void MakeSceneObjects() {
    // Each scene load overwrites this reference and promoButton, so taps go to the newest objects.
    caller = GameObject::Create("Caller")->AddComponent<FlowCaller>();
    GameObject* video = GameObject::Create("Video");
    auto* player = video->AddComponent<engine::VideoPlayer>();
    player->clip = "placeholder";
    promoButton = video->AddComponent<engine::Button>();
    auto* promo = GameObject::Create("CrossPromotion")->AddComponent<CrossPlatformAds>();
    promo->videoPlayer = player;
    auto* game = GameObject::Create("Promoted")->AddComponent<AdsProperties>();
    game->videoClips = {"clip"};
    game->androidGameURL = "https://store.invalid/promoted";
    promo->crossPromotionalAds.emplace_back(game);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  // Returns 0 to n - 1, so n must be at least 1. Every random choice in a run draws from the one
  // generator, which lets a seed reproduce its steps with the same standard library.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  /// One step; its name goes to the trace.
  void Step() {
    auto& net = ads::AdNetwork::Current();
    // The sixteen values set the weights: five change a network setting, five tap, one closes, one
    // earns a reward, one switches scene and three (13 to 15) let time pass.
    const int action = Pick(16);
    switch (action) {
      case 0: {
        const bool ok = Pick(3) != 0;
        net.SetLoadSucceeds(ok);
        Note(ok ? "loads succeed" : "loads fail");
        break;
      }
      case 1: {
        const bool ok = Pick(3) != 0;
        net.SetShowSucceeds(ok);
        Note(ok ? "shows succeed" : "shows fail");
        break;
      }
      case 2: {
        const bool earned = Pick(2) != 0;
        net.SetRewardEarned(earned);
        Note(earned ? "rewards earned on open" : "rewards need watching");
        break;
      }
      case 3: {
        const bool hold = Pick(2) != 0;
        net.SetHoldFullScreen(hold);
        Note(hold ? "hold full screen" : "release full screen");
        break;
      }
      case 4: {
        // The longest latency is 150 frames, more than the 30 of a short wait, so taps and scene
        // switches often land while a load is pending.
        const double latency[] = {0, 0.3, 2.5};
        const double l = latency[Pick(3)];
        net.SetLoadLatency(l);
        Note("latency " + std::to_string(l));
        break;
      }
      case 5: case 6: case 7: case 8: case 9: {
        // A tap, sometimes repeated at once as an impatient player does.
        const int taps = Pick(4) == 0 ? 2 + Pick(2) : 1;
        // No frame runs between the repeats, so the second and third request arrive before the
        // first has moved on. One time in four there are 2 or 3 taps.
        for (int i = 0; i < taps; ++i) Tap(action);
        break;
      }
      case 10:
        Note(net.CloseFullScreen() ? "player closes the advert" : "close (nothing open)");
        break;
      case 11:
        Note(net.EarnFullScreenReward() ? "player watches to the reward" : "watch (nothing to earn)");
        break;
      case 12: {
        const char* scenes[] = {"Launch", "MainMenu", "SnowEnvironment"};
        const char* scene = scenes[Pick(3)];
        world.LoadScene(scene);
        Frames(1);
        Note(std::string("scene ") + scene);
        break;
      }
      default: {
        // Action 15 waits up to five seconds, long enough for delays to run out; 13 and 14 wait at
        // most half a second and so interrupt flows midway.
        const int n = 1 + Pick(action == 15 ? 300 : 30);
        Frames(n);
        Note(std::to_string(n) + " frames");
        break;
      }
    }
  }

  void Tap(int which) {
    switch (which) {
      case 5:
        manager->RequestRewardedAd([this] { ++granted; });
        Note("AdManager rewarded");
        break;
      case 6:
        // The routine runs on the scene's caller, so a scene switch can end it halfway. After that
        // the reference tests false until a new caller exists.
        if (caller) caller->StartCoroutine(manager->RequestInterstitialAd([] {}, [] {}));
        Note("AdManager interstitial");
        break;
      case 7:
        simple->ShowRewarededAd([this] { ++granted; });
        Note("AdsManager rewarded");
        break;
      case 8:
        simple->ShowInterstitialAd(nullptr);
        Note("AdsManager interstitial");
        break;
      default:
        // Only a press the button accepts is counted, because the final check expects one opened
        // page for each.
        if (promoButton && promoButton->Press()) ++promoTaps;
        Note("promotion tapped");
        break;
    }
  }

  /// Lets every flow finish: adverts close, loads answer, waits run out.
  void Settle() {
    // Ends with 1200 frames, 20 simulated seconds. Closing before each frame also catches an
    // advert that opened late, and holding is released first. Load and show settings stay as the
    // steps left them.
    auto& net = ads::AdNetwork::Current();
    net.SetHoldFullScreen(false);
    for (int i = 0; i < 60 * 20; ++i) {
      net.CloseFullScreen();
      world.RunFrame(kFrame);
    }
  }

  void Note(std::string s) { trace += "  " + s + "\n"; }

  std::mt19937 rng;
  // Declared before the world, so it is destroyed after the world that holds a pointer to it.
  Pump pump;
  World world;
  // Plain pointers are enough for the managers and panels because they must survive scene loads.
  // The caller and button die with their scene and therefore use Ref, which tests false
  // afterwards.
  AdManager* manager = nullptr;
  AdsManager* simple = nullptr;
  GameObject* interstitialPanel = nullptr;
  GameObject* rewardedPanel = nullptr;
  engine::Ref<FlowCaller> caller;
  engine::Ref<engine::Button> promoButton;
  int granted = 0;
  int promoTaps = 0;
  std::string trace;
};

TEST_F(AdFlowsPropertyTest, RewardsMatchCallbacksAndNoLoadingPanelStaysUp) {
  const unsigned base = std::random_device{}();
  const int runs = Runs();
  for (int r = 0; r < runs; ++r) {
    const unsigned seed = base + static_cast<unsigned>(r);
    FlowRun run(seed);
    for (int i = 0; i < 120; ++i) run.Step();
    run.Settle();
    const auto& net = ads::AdNetwork::Current();
    // A run passes when grants equal the network's reward callbacks, both panels are down, no
    // advert is open and each accepted promotion press opened one page.
    const bool ok = run.granted == net.RewardCallbacks() && !run.interstitialPanel->activeSelf() &&
                    !run.rewardedPanel->activeSelf() && !net.OpenFullScreen() &&
                    static_cast<int>(engine::Application::openedUrls().size()) == run.promoTaps;
    EXPECT_TRUE(ok) << "seed " << seed << ": " << run.granted << " reward(s) granted for " << net.RewardCallbacks()
                    << " reward callback(s); interstitial panel " << run.interstitialPanel->activeSelf()
                    << ", rewarded panel " << run.rewardedPanel->activeSelf() << "; " << run.promoTaps
                    << " promotion tap(s), " << engine::Application::openedUrls().size() << " store page(s)\n"
                    << run.trace;
    // Stops at the first failing run, so its seed and trace are not buried under later ones.
    if (!ok) break;
  }
}

}  // namespace
}  // namespace torvane::game
