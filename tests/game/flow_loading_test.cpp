// The two timed loading screens: the tip table, the percentage, the bar's few seconds, the
// random background, the launch screen's privacy notice, and the way home from a level with the
// banners of the second stage.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/ad_config.h"
#include "game/ads/ad_manager.h"
#include "game/flow/loading.h"
#include "game/flow/loading_home.h"
#include "game/services/check_internet.h"
#include "platform/ads/ad_format.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;

// ---------------------------------------------------------------- the tip table

struct TipCase {
  double fill;
  int band;  // index into the screen's tips; -1 leaves the tip as it was
};

class TipTest : public ::testing::TestWithParam<TipCase> {};

TEST_P(TipTest, EachScreenShowsTheTipOfTheFillsBand) {
  const TipCase c = GetParam();
  // Both screens are asked about the same fill, because they must agree on the band while each has
  // its own texts.
  const std::optional<std::string_view> launch = Loading::Tip(c.fill);
  const std::optional<std::string_view> home = LoadingHome::Tip(c.fill);
  if (c.band < 0) {
    EXPECT_FALSE(launch.has_value()) << c.fill;
    EXPECT_FALSE(home.has_value()) << c.fill;
  } else {
    EXPECT_EQ(launch, Loading::kTips[c.band]) << c.fill;
    EXPECT_EQ(home, LoadingHome::kTips[c.band]) << c.fill;
  }
}

// The edges 0.3, 0.6 and 0.9 belong to no band when given as doubles, while 0.2 and 1.0 do belong
// to one. Widened floats miss these edges: 0.3f becomes about 0.30000001 and falls into band 1,
// 0.6f about 0.60000002 and falls into band 2, but 0.9f about 0.89999998, just short of the edge,
// so it stays in band 2 and does not reach band 3.
INSTANTIATE_TEST_SUITE_P(
    Fills, TipTest,
    ::testing::Values(TipCase{0.0, -1}, TipCase{0.1, -1}, TipCase{0.2, 0}, TipCase{0.3, -1}, TipCase{0.45, 1},
                      TipCase{0.6, -1}, TipCase{0.75, 2}, TipCase{0.9, -1}, TipCase{0.95, 3}, TipCase{1.0, 3},
                      // The bar holds single precision; its nearest values are compared widened.
                      TipCase{static_cast<double>(0.3f), 1}, TipCase{static_cast<double>(0.6f), 2},
                      TipCase{static_cast<double>(0.9f), 2}));

TEST(LoadingTipTest, TheTextsOfTheTwoScreens) {
  EXPECT_EQ(Loading::kTips[0], "Tighten your seatbelt, the race is about to begin!");
  EXPECT_EQ(Loading::kTips[3], "Checking tire pressure... smooth ride ahead!");
  EXPECT_EQ(LoadingHome::kTips[1], "Fine-tuning your car... victory is just around the corner");
  EXPECT_EQ(LoadingHome::kTips[3], "Your rivals are warming up... are you ready to overtake?");
}

TEST(LoadingPercentTest, RoundsToTheNearestWithHalvesToEven) {
  // The ties decide the rule: 0.125 gives 12.5 and goes down to 12, 0.375 gives 37.5 and goes up
  // to 38, both even. The two are exact in binary, so they are true ties.
  for (auto [fill, percent] : {std::pair{0.2f, 20}, std::pair{0.0f, 0}, std::pair{1.0f, 100}, std::pair{0.125f, 12},
                               std::pair{0.375f, 38}, std::pair{0.994f, 99}, std::pair{0.2034f, 20}})
    EXPECT_EQ(LoadingScreen::Percent(fill), percent) << fill;
}

// ---------------------------------------------------------------- screens in a world

class LoadingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store, analytics and HTTP client are static hooks pointing at this fixture's members.
    // They are set before any screen exists and cleared only after the world is emptied, so
    // objects being destroyed can still use them.
    PlayerPrefs::Bind(&store);
    engine::Log::Clear();
    platform::AnalyticsService::SetCurrent(&analytics);
    platform::HttpClient::SetCurrent(&http);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment"});
    world.SetSceneSource([this](const std::string& name) -> engine::SceneCreator {
      if (name == "MainMenu") return [] { GameObject::Create("MenuRoot"); };
      if (name == "SnowEnvironment") return [this] { levelScreen = Screen<LoadingHome>(); };
      return {};
    });
  }
  void TearDown() override {
    world.DestroyEverything();
    PlayerPrefs::Bind(nullptr);
    platform::AnalyticsService::SetCurrent(nullptr);
    platform::HttpClient::SetCurrent(nullptr);
  }

  /// A screen with its bar, slider, labels, three backgrounds and a privacy notice, hidden.
  template <class S>
  S* Screen(int backgroundCount = 3, std::vector<std::string> tips = {"one", "two"}) {
    GameObject* holder = GameObject::Create("Screen");
    // The holder is switched off before the component is added, so the work done on enabling waits
    // until the fields below are filled and the test activates it. Tests can also change waitTime
    // or coolingDown before that.
    holder->SetActive(false);
    auto* s = holder->AddComponent<S>();
    auto child = [&](const char* name) {
      GameObject* o = GameObject::Create(name);
      o->transform().SetParent(&holder->transform());
      return o;
    };
    // The template keyword is needed because the lambda's type depends on S; without it the angle
    // bracket would parse as less-than.
    s->cooldown = child("Bar")->template AddComponent<engine::Image>();
    s->carslider = child("Slider")->template AddComponent<engine::Slider>();
    s->textComponent = child("Tip")->template AddComponent<engine::Text>();
    s->textpercentage = child("Percent")->template AddComponent<engine::Text>();
    s->textOptions = std::move(tips);
    for (int i = 0; i < backgroundCount; ++i) s->backgrounds.emplace_back(child("Background"));
    GameObject* notice = GameObject::Create("Notice");
    notice->SetActive(false);
    s->PrivacyPolicyPanel = notice;
    s->coolingDown = true;
    // The bar starts at 0.2, so it has 0.8 left to fill: 0.8 * 5 gives 4 seconds, and the
    // durations used in the tests are set around that.
    s->waitTime = 5;
    return s;
  }

  void Frame() { world.RunFrame(1.0 / 60); }
  void RunFor(double seconds) {
    // World time is a sum of 1/60 steps and can end up a hair below the target; without the small
    // margin an extra frame would run. RunFor(0.1) is meant to take 6 frames, not 7.
    const double end = world.time() + seconds - 1e-9;
    while (world.time() < end) Frame();
  }

  engine::MemoryPreferences store;
  platform::AnalyticsService analytics;
  platform::ScriptedHttpClient http;
  engine::World world;
  LoadingHome* levelScreen = nullptr;
};

TEST_F(LoadingScreenTest, TheFirstFrameShows20AndTheFillTipReplacesTheRandomOne) {
  auto* launch = Screen<Loading>();
  // With a wait of 30, one frame adds 1/60/30, about 0.00056, so the fill is 0.20056 and still
  // rounds to 20.
  launch->waitTime = 30;
  auto* home = Screen<LoadingHome>();
  home->waitTime = 30;
  launch->gameObject()->SetActive(true);
  home->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(launch->textpercentage->text, "20");
  EXPECT_EQ(home->textpercentage->text, "20 %");
  EXPECT_EQ(launch->textComponent->text, Loading::kTips[0]);
  EXPECT_EQ(home->textComponent->text, LoadingHome::kTips[0]);
  EXPECT_NEAR(launch->carslider->value(), 0.2 + 1.0 / 60 / 30, 1e-5);
}

TEST_F(LoadingScreenTest, AFullBarTakesFourFifthsOfTheWaitAndCompletesOnce) {
  auto* launch = Screen<Loading>();
  GameObject* panel = GameObject::Create("Panel");
  launch->loadingpanel = panel;
  launch->gameObject()->SetActive(true);
  // 3.95 seconds is 237 frames, 3 short of the 240 that fill the bar; the next 0.1 adds 6 and
  // passes the end.
  RunFor(3.95);
  EXPECT_TRUE(launch->coolingDown);
  EXPECT_FALSE(launch->PrivacyPolicyPanel->activeSelf());
  RunFor(0.1);
  EXPECT_FALSE(launch->coolingDown);
  EXPECT_FLOAT_EQ(launch->cooldown->fillAmount(), 1.0f);
  EXPECT_EQ(launch->textpercentage->text, "100");
  EXPECT_EQ(launch->textComponent->text, Loading::kTips[3]);
  // Without an accepted notice the notice replaces the loading panel, and the scene stays.
  EXPECT_TRUE(launch->PrivacyPolicyPanel->activeSelf());
  EXPECT_FALSE(panel->activeSelf());
  // A further second shows that the scene does not change by itself while the notice waits for an
  // answer.
  RunFor(1);
  EXPECT_EQ(world.activeSceneName(), "");
  launch->OnClickContinueBtn();
  EXPECT_EQ(PlayerPrefs::GetInt("Privacy"), 1);
  Frame();
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

TEST_F(LoadingScreenTest, AnAcceptedNoticeGoesStraightToTheMenu) {
  PlayerPrefs::SetInt("Privacy", 1);
  auto* launch = Screen<Loading>();
  launch->gameObject()->SetActive(true);
  RunFor(4.1);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

// Only 1 is an acceptance: any other stored value is a store that cannot be trusted, so the notice shows.
TEST_F(LoadingScreenTest, AStoredPrivacyOtherThanOneShowsTheNotice) {
  for (int stored : {2, -1, 100}) {
    PlayerPrefs::SetInt("Privacy", stored);
    auto* launch = Screen<Loading>();
    launch->gameObject()->SetActive(true);
    RunFor(4.1);
    // ASSERT, because a change of scene would have destroyed the screen that the next line reads.
    ASSERT_EQ(world.activeSceneName(), "") << stored << " went on to the menu";
    EXPECT_TRUE(launch->PrivacyPolicyPanel->activeSelf()) << stored;
    launch->gameObject()->SetActive(false);
  }
}

TEST_F(LoadingScreenTest, AScreenWithoutCoolingDownNeverCompletes) {
  auto* launch = Screen<Loading>();
  launch->coolingDown = false;
  launch->gameObject()->SetActive(true);
  RunFor(10);
  // Enabling still sets the starting 0.2, but nothing moves it in twice the waiting time.
  EXPECT_FLOAT_EQ(launch->cooldown->fillAmount(), 0.2f);
  EXPECT_FALSE(launch->PrivacyPolicyPanel->activeSelf());
}

// The choice is random, so only the number shown is checked; opening the same screen five times
// would reveal a background left on from an earlier opening.
TEST_F(LoadingScreenTest, EachEnablingShowsExactlyOneBackground) {
  auto* screen = Screen<LoadingHome>();
  for (int opening = 0; opening < 5; ++opening) {
    screen->gameObject()->SetActive(true);
    int shown = 0;
    for (const auto& b : screen->backgrounds) shown += b->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    screen->gameObject()->SetActive(false);
  }
}

TEST_F(LoadingScreenTest, MissingBackgroundsAndTipsAreReportedAndTheBarStillFills) {
  auto* screen = Screen<Loading>(0, {});
  screen->gameObject()->SetActive(true);
  // Reported on enabling, before any frame has run; the tip message is looked for only after the
  // bar has had time to fill.
  EXPECT_TRUE(engine::Log::Contains("no backgrounds are assigned"));
  RunFor(4.1);
  EXPECT_TRUE(engine::Log::Contains("Text component or text options list is not set!"));
  EXPECT_FALSE(screen->coolingDown);
}

// ---------------------------------------------------------------- home from a level

class LoadingHomeBannerTest : public LoadingScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadingHomeBannerTest, HomeFromALevelRequestsBannersOnlyInTheSecondStage) {
  const int stage = GetParam();
  PlayerPrefs::SetInt("GameSession", stage);
  // Inside the bracket Awake is deferred, so the manager already has its config and probe when it
  // wakes.
  world.BeginConstruction();
  GameObject* services = GameObject::Create("Services");
  auto* config = services->AddComponent<AdConfig>();
  auto* probe = services->AddComponent<CheckInternet>();
  // The disabled probe keeps isavailable at the value set here, so the result does not depend on a
  // real connection.
  probe->SetEnabled(false);
  probe->isavailable = true;
  auto* manager = services->AddComponent<AdManager>();
  manager->adConfig = config;
  manager->CheckInternet = probe;
  world.EndConstruction();
  world.LoadScene("SnowEnvironment");
  Frame();
  ASSERT_NE(levelScreen, nullptr);
  auto& network = platform::ads::AdNetwork::Current();
  // Counted as a difference, since banners may already have been loaded while the services
  // started; only loads caused by the way home matter, 2 for stage 2 and 0 for stage 3.
  const std::size_t banners = network.LoadCount(platform::ads::AdFormat::Banner);
  levelScreen->gameObject()->SetActive(true);
  Frame();
  EXPECT_EQ(levelScreen->currentScene, "SnowEnvironment");
  RunFor(4.1);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_EQ(network.LoadCount(platform::ads::AdFormat::Banner) - banners, stage == 2 ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Stages, LoadingHomeBannerTest, ::testing::Values(2, 3));

}  // namespace
}  // namespace torvane::game
