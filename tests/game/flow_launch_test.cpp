// The launch: the splash's once-per-launch bookkeeping (fresh-install clear, the stage step),
// the logo giving way to the loading screen, and the frame-rate cap by graphics memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/app/application.h"
#include "engine/app/system_info.h"
#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/flow/fixed_frame_rate.h"
#include "game/flow/hide_logo.h"
#include "platform/analytics/analytics_service.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;

// Gives every launch test an in-memory store, an analytics service and a world of its own. The
// components reach the first two through static accessors, so the fixture binds its members there
// and has to unbind them before they are destroyed.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Reset();
    engine::SystemInfo::Reset();
    PlayerPrefs::Bind(&store);
    platform::AnalyticsService::SetCurrent(&analytics);
  }
  void TearDown() override {
    // The objects go first, while the store and the analytics service are still bound, so
    // component code that runs during destruction can still reach both.
    world.DestroyEverything();
    PlayerPrefs::Bind(nullptr);
    platform::AnalyticsService::SetCurrent(nullptr);
    engine::SystemInfo::Reset();
    engine::Application::Reset();
  }

  /// The splash as the launch scene holds it; its start runs with the first frame.
  HideLogo* Splash() {
    logo = GameObject::Create("Logo");
    loading = GameObject::Create("Loading");
    loading->SetActive(false);
    GameObject* splash = GameObject::Create("Splash");
    // The object stays inactive while the component is added, so both references are assigned
    // before activation lets its creation code run.
    splash->SetActive(false);
    auto* hide = splash->AddComponent<HideLogo>();
    hide->logoTexture = logo;
    hide->loading = loading;
    splash->SetActive(true);
    world.RunFrame(1.0 / 60);
    return hide;
  }

  void RunFor(double seconds) {
    // The small allowance absorbs rounding in the summed frame times; without it a total just
    // short of the end would cost one frame more.
    const double end = world.time() + seconds - 1e-9;
    while (world.time() < end) world.RunFrame(1.0 / 60);
  }

  engine::MemoryPreferences store;
  platform::AnalyticsService analytics;
  engine::World world;
  GameObject* logo = nullptr;
  GameObject* loading = nullptr;
};

struct StageCase {
  // Empty means the key is never written, which is not the same as a stored 0: an absent stage
  // becomes 1, a stored 0 stays 0.
  std::optional<int> before;
  int after;
};

class LaunchStageTest : public LaunchTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(LaunchStageTest, ALaunchMovesTheStageOneStepAtMost) {
  const StageCase c = GetParam();
  // With the marker present the bookkeeping skips its clear, so the stage written next survives to
  // be stepped.
  PlayerPrefs::SetInt("freshinstall", 1);
  if (c.before) PlayerPrefs::SetInt("GameSession", *c.before);
  HideLogo::LaunchBookkeeping();
  EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Stages, LaunchStageTest,
                         ::testing::Values(StageCase{std::nullopt, 1}, StageCase{1, 2}, StageCase{2, 3},
                                           StageCase{3, 3}, StageCase{0, 0}, StageCase{7, 7}));

// The store starts empty, so the first call takes the fresh-install path and leaves the marker;
// the later calls find it and only step. The fourth launch shows that 3 is the last stage.
TEST_F(LaunchTest, ThreeLaunchesOfANewInstallationGoFromOneToThree) {
  for (int expected : {1, 2, 3, 3}) {
    HideLogo::LaunchBookkeeping();
    EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), expected);
  }
  EXPECT_EQ(PlayerPrefs::GetInt("freshinstall"), 1);
}

TEST_F(LaunchTest, AStoreWithoutTheInstallMarkerIsClearedCompletely) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("CoinBalance", 5000);
  PlayerPrefs::SetInt("LevelCount", 9);
  PlayerPrefs::SetString("LastRewardTime", "2026-12-24T10:00:00");
  Splash();
  // Just the marker and the stage remain. The stage reads 1 although 3 was stored, because the
  // clear comes before the step.
  EXPECT_EQ(PlayerPrefs::Keys().size(), 2u);
  EXPECT_EQ(PlayerPrefs::GetInt("freshinstall"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 1);
  bool splashSent = false;
  for (const auto& e : analytics.Events()) splashSent = splashSent || e.name == "user_splash_screen";
  EXPECT_TRUE(splashSent);
}

TEST_F(LaunchTest, AStoreWithTheMarkerKeepsItsProgress) {
  PlayerPrefs::SetInt("freshinstall", 1);
  PlayerPrefs::SetInt("GameSession", 2);
  PlayerPrefs::SetInt("CoinBalance", 5000);
  Splash();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 5000);
  EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 3);
}

TEST_F(LaunchTest, TheLogoGivesWayToTheLoadingScreenFourSecondsAfterStart) {
  Splash();
  // The splash has already run one frame, so this ends about 3.92 s after the scene began; the
  // next 0.15 s carry it past 4.
  RunFor(3.9);
  EXPECT_TRUE(logo->activeSelf());
  EXPECT_FALSE(loading->activeSelf());
  RunFor(0.15);
  EXPECT_FALSE(logo->activeSelf());
  EXPECT_TRUE(loading->activeSelf());
}

struct MemoryCase {
  int megabytes;
  // -1 expects the rate to stay at whatever the platform reported beforehand.
  int targetFrameRate;
};

class FrameRateTest : public LaunchTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(FrameRateTest, LessGraphicsMemoryThanTheThresholdCapsTheFrameRateAt60) {
  const MemoryCase c = GetParam();
  engine::SystemInfo::SetGraphicsMemorySize(c.megabytes);
  const int platformDefault = engine::Application::targetFrameRate();
  GameObject* holder = GameObject::Create("FrameRate");
  holder->SetActive(false);
  auto* cap = holder->AddComponent<FixedFrameRate>();
  cap->deviceMemNeeded = 100;  // a scene value is replaced at creation
  holder->SetActive(true);
  EXPECT_EQ(cap->deviceMemNeeded, 9500);
  EXPECT_EQ(cap->deviceMem, c.megabytes);
  EXPECT_EQ(engine::Application::targetFrameRate(), c.targetFrameRate < 0 ? platformDefault : c.targetFrameRate);
}

// 9499 and 9500 sit on either side of the limit: the cap applies strictly below it.
INSTANTIATE_TEST_SUITE_P(Threshold, FrameRateTest,
                         ::testing::Values(MemoryCase{9499, 60}, MemoryCase{9500, -1}, MemoryCase{12000, -1},
                                           MemoryCase{512, 60}));

}  // namespace
}  // namespace torvane::game
