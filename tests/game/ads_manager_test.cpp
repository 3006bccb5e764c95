/*
 * Drives the advert manager frame by frame against the test ad network and checks which adverts
 * load, show, close and reload. A load request is answered in a later frame, when the pump ticks
 * the network, so a test that loads adverts asks, steps some frames and then reads flags, load
 * counts or log lines. The loaded flags, the network and the log are reached statically and do not
 * belong to one manager, so the fixture resets shared state before a test builds its own manager
 * in a new world.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "game/ads/ads_manager.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/mobile_ads.h"

namespace torvane::game {
namespace {

namespace ads = platform::ads;
using engine::GameObject;
using engine::Log;
using engine::World;

constexpr double kFrame = 1.0 / 60.0;

/// Ticks the test ad network at the start of every frame, as the game host does.
class AdNetworkPump final : public engine::FrameSystem {
 public:
  // Unscaled time keeps the network's clock apart from the game's time scale, so changing that
  // scale does not slow loads or closes.
  void OnFrameStart() override { ads::AdNetwork::Current().Tick(World::Current().unscaledDeltaTime()); }
};

// Leaves the world without a manager after set-up. A test calls MakeManager itself, which lets it
// change network settings before the first frame runs.
class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    engine::Application::Reset();
    Log::Clear();
    world.AddSystem(&pump);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment"});
    // Every scene gets an empty creator, so loading one changes the current scene without adding
    // objects.
    world.SetSceneSource([](const std::string&) -> engine::SceneCreator { return [] {}; });
  }

  // Sets isTestAds and adUnitIds inside the construction bracket so that both are in place when
  // the manager wakes. The start-up loads need frames, which the caller must run. Each call also
  // repoints ids at the newest AdIDs component.
  AdsManager* MakeManager(bool testAds = true, const std::string& name = "Ads") {
    world.BeginConstruction();
    GameObject* root = GameObject::Create(name);
    ids = root->AddComponent<AdIDs>();
    AdsManager* m = root->AddComponent<AdsManager>();
    m->isTestAds = testAds;
    m->adUnitIds = ids;
    world.EndConstruction();
    return m;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  // Returns a copy, so its loaded and shown values are a snapshot that later frames do not update;
  // call it again after a change. An empty result means that the network holds no banner of that
  // size.
  static std::optional<ads::AdNetwork::BannerOnScreen> BannerOfSize(ads::AdSize size) {
    for (const auto& b : ads::AdNetwork::Current().Banners())
      if (b.size == size) return b;
    return std::nullopt;
  }

  AdIDs* ids = nullptr;
  // Declared before world because members are destroyed in reverse order: the world, which was
  // given this address, goes first.
  AdNetworkPump pump;
  World world;
};

TEST_F(AdsManagerTest, StartUpPreloadsAVisibleBannerAHiddenRectAndARewardedAdvert) {
  AdsManager* m = MakeManager();
  Frames(3);
  EXPECT_TRUE(ads::MobileAds::EventsOnMainThread());
  const auto banner = BannerOfSize(ads::AdSize::Banner);
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->loaded);
  EXPECT_TRUE(banner->shown) << "the standard banner shows as soon as it loads";
  EXPECT_EQ(banner->position, ads::AdPosition::Top);
  const auto rect = BannerOfSize(ads::AdSize::MediumRectangle);
  ASSERT_TRUE(rect);
  EXPECT_FALSE(rect->shown);
  EXPECT_EQ(rect->position, ads::AdPosition::BottomRight);
  EXPECT_TRUE(AdsManager::isBannerLoaded);
  EXPECT_TRUE(AdsManager::isRectLoaded);
  EXPECT_TRUE(AdsManager::isRewardedAdLoaded);
  EXPECT_TRUE(m->_rewardedAd);
  EXPECT_TRUE(Log::Contains("Banner view loaded an ad with response : "));
  EXPECT_TRUE(Log::Contains("Rewarded ad loaded with response : "));

  m->ShowRectAd();
  EXPECT_TRUE(ads::AdNetwork::Current().RectShown());
  EXPECT_FALSE(ads::AdNetwork::Current().BannerShown()) << "the rect takes the banner's place";
}

TEST_F(AdsManagerTest, LoadedFlagsBlockNewLoadsUntilAFailureClearsThem) {
  AdsManager* m = MakeManager();
  Frames(3);
  auto& network = ads::AdNetwork::Current();
  // Taken as a baseline, so the check below asks only that the two repeated calls add nothing,
  // whatever start-up itself loaded.
  const auto bannerLoads = network.LoadCount(ads::AdFormat::Banner);
  m->LoadBannerAd();
  m->LoadRectAd();
  m->RequestRewardedAd();
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Banner), bannerLoads);
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Rewarded), 1u);

  // No frame runs between these two requests, so the flag is still clear for the second and both
  // reach the network. After the next frame the flag is set, and the third request leaves the
  // count at 2.
  m->RequestInterstitialAd();
  m->RequestInterstitialAd();
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 2u) << "the flag is set on load, not on request";
  Frames(1);
  ASSERT_TRUE(AdsManager::isInterstitialAdLoaded);
  m->RequestInterstitialAd();
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Interstitial), 2u);

  // A failed banner load clears the flag; the next request loads into the same view.
  m->DestroyBannerView();
  // The banner had loaded before its view was destroyed, so the failure logged below also shows
  // that destroying the view lets a new load start.
  network.SetLoadSucceeds(false);
  Log::Clear();
  m->LoadBannerAd();
  Frames(1);
  EXPECT_FALSE(AdsManager::isBannerLoaded);
  EXPECT_TRUE(Log::Contains("Banner view failed to load an ad with error : "));
  network.SetLoadSucceeds(true);
  // The check for a missing "Creating banner view" line needs an empty log, or it could match a
  // line from the load before.
  Log::Clear();
  m->LoadBannerAd();
  EXPECT_FALSE(Log::Contains("Creating banner view"));
  Frames(1);
  EXPECT_TRUE(AdsManager::isBannerLoaded);
}

TEST_F(AdsManagerTest, InterstitialActionWaitsForTheNextCloseOfEitherKind) {
  AdsManager* m = MakeManager();
  Frames(3);
  int closed = 0;
  // No interstitial is loaded yet, so nothing is shown, but the action is kept and waits for a
  // close.
  m->ShowInterstitialAd([&] { ++closed; });
  EXPECT_TRUE(Log::Contains("Interstitial ad is not ready yet."));
  EXPECT_EQ(ads::AdNetwork::Current().ShowCount(ads::AdFormat::Interstitial), 0u);

  m->RequestInterstitialAdMenu();
  Frames(1);
  ASSERT_TRUE(AdsManager::isInterstitialAdMenuLoaded);
  // Passing null must not drop the waiting action: the close of this menu advert is what raises
  // closed to 1, although the action was handed to the gameplay kind.
  m->ShowInterstitialAdMenu(nullptr);
  EXPECT_TRUE(Log::Contains("Showing interstitial ad."));
  Frames(3);  // opens, then closes by itself
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(AdsManager::isInterstitialAdMenuLoaded);
  EXPECT_TRUE(Log::Contains("Interstitial ad full screen content closed."));

  m->RequestInterstitialAd();
  Frames(1);
  m->ShowInterstitialAd(nullptr);
  Frames(3);
  EXPECT_EQ(closed, 1) << "the action runs once";
  EXPECT_FALSE(AdsManager::isInterstitialAdLoaded);
}

TEST_F(AdsManagerTest, MenuInterstitialReloadsOnCloseOnlyInTheMenuScene) {
  struct Row {
    const char* scene;
    bool menuKind;
    // Counts the load the test asks for plus any reload on close: 2 means one of each, 1 means
    // that the close started none.
    std::size_t loadsAfterClose;
  };
  for (const Row row : {Row{"MainMenu", true, 2}, Row{"SnowEnvironment", true, 1}, Row{"MainMenu", false, 1}}) {
    SCOPED_TRACE(std::string(row.scene) + (row.menuKind ? " menu" : " gameplay"));
    // A manager survives scene loads and a second one removes itself, so the manager of the
    // previous row must be gone before this row makes its own.
    world.DestroyEverything();
    ads::AdNetwork::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
    AdsManager* m = MakeManager();
    world.LoadScene(row.scene);
    Frames(3);
    // The reload depends on the scene, so this confirms that the manager has picked up the new
    // name before an advert is requested.
    ASSERT_EQ(m->sceneName, row.scene);
    if (row.menuKind) m->RequestInterstitialAdMenu();
    else m->RequestInterstitialAd();
    Frames(1);
    if (row.menuKind) m->ShowInterstitialAdMenu(nullptr);
    else m->ShowInterstitialAd(nullptr);
    Frames(3);
    EXPECT_EQ(ads::AdNetwork::Current().LoadCount(ads::AdFormat::Interstitial), row.loadsAfterClose);
  }
}

TEST_F(AdsManagerTest, RewardedPaysAfterLoggingTheRewardAndReloadsOnClose) {
  AdsManager* m = MakeManager();
  auto& network = ads::AdNetwork::Current();
  // Set before the first frame, so that the rewarded load made at start-up is the one that fails.
  network.SetLoadSucceeds(false);
  Frames(3);
  ASSERT_EQ(network.LoadCount(ads::AdFormat::Rewarded), 1u);
  EXPECT_FALSE(AdsManager::isRewardedAdLoaded);
  EXPECT_TRUE(Log::Contains("Rewarded ad failed to load an ad with error : "));

  network.SetLoadSucceeds(true);
  int rewards = 0;
  m->ShowRewarededAd([&] { ++rewards; });
  EXPECT_TRUE(Log::Contains("Rewarded ad is not ready yet."));
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Rewarded), 2u) << "a missing advert starts a load";
  Frames(1);
  ASSERT_TRUE(AdsManager::isRewardedAdLoaded);
  EXPECT_EQ(rewards, 0);

  // The callback from the refused show shares this counter. A final value of 1 shows that it was
  // dropped and that only this one was paid.
  m->ShowRewarededAd([&] { ++rewards; });
  EXPECT_TRUE(Log::Contains("Showing rewarded ad."));
  Frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(Log::Contains("Rewarded ad granted a reward: 1 Reward"));
  Frames(1);
  EXPECT_TRUE(Log::Contains("Rewarded ad full screen content closed."));
  // The three loads are the failed one at start-up, the one started by the refused show and this
  // reload. The advert pays in the first frame after the show and closes in the second; the reload
  // is answered in the third.
  EXPECT_EQ(network.LoadCount(ads::AdFormat::Rewarded), 3u) << "a close loads the next one";
  Frames(1);
  EXPECT_TRUE(AdsManager::isRewardedAdLoaded);
  EXPECT_EQ(rewards, 1);
}

TEST_F(AdsManagerTest, UnitsComeFromTestUnitsThePlatformOrAndroidElsewhere) {
  AdsManager* m = MakeManager(false);
  ids->androidBannerAdID = "and/banner";
  ids->androidRectAdID = "and/rect";
  ids->androidInterstitialAdID = "and/inter";
  ids->androidInterstitialAdIDMenu = "and/menu";
  ids->androidStaticInterstitialAdID = "and/static";
  ids->androidRewardedVideoAdID = "and/rewarded";
  ids->iOSBannerAdID = "ios/banner";
  ids->iOSRectAdID = "ios/rect";
  ids->iOSInterstitialAdID = "ios/inter";
  ids->iOSInterstitialAdIDMenu = "ios/menu";
  ids->iOSStaticInterstitialAdID = "ios/static";
  ids->iOSRewardedVideoAdID = "ios/rewarded";
  // Three test units cover six ids: the banner unit also serves the rect, and the interstitial
  // unit serves the gameplay, menu and static kinds.
  const std::string banner(ads::AdNetwork::kTestBannerUnit), inter(ads::AdNetwork::kTestInterstitialUnit),
      rewarded(ads::AdNetwork::kTestRewardedUnit);

  struct Row {
    bool testAds;
    engine::RuntimePlatform platform;
    std::vector<std::string> units;  // banner, rect, interstitial, menu, static, rewarded
  };
  const Row rows[] = {
      {true, engine::RuntimePlatform::Android, {banner, banner, inter, inter, inter, rewarded}},
      {false, engine::RuntimePlatform::Android,
       {"and/banner", "and/rect", "and/inter", "and/menu", "and/static", "and/rewarded"}},
      {false, engine::RuntimePlatform::IPhonePlayer,
       {"ios/banner", "ios/rect", "ios/inter", "ios/menu", "ios/static", "ios/rewarded"}},
      {false, engine::RuntimePlatform::Editor, {"and/banner", "and/rect", "and/inter", "", "and/static", "and/rewarded"}},
  };
  // The rows reuse one manager, so an id left over from the row before would show up. The Editor
  // row follows the iOS one and must not keep any of its units.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(engine::Application::PlatformName(row.platform)) + (row.testAds ? " test" : ""));
    engine::Application::SetPlatform(row.platform);
    m->isTestAds = row.testAds;
    m->CheckForTestAds();
    // Lists the ids in the order of Row::units; a change to one order needs the same change in the
    // other.
    EXPECT_EQ((std::vector<std::string>{m->myBannerAdID, m->myRectAdID, m->myInterstitialAdID,
                                        m->myInterstitialAdIDMenu, m->myStatisIntersitialAdID, m->myRewardedAdID}),
              row.units);
  }
}

TEST_F(AdsManagerTest, SecondManagerRemovesItselfAndTheFirstKeepsItsAdverts) {
  AdsManager* first = MakeManager();
  Frames(3);
  // The Ref turns false once its object is destroyed, so it can still be tested after the copy has
  // removed itself, which a raw pointer would not allow.
  engine::Ref<GameObject> second = MakeManager(true, "Ads copy")->gameObject();
  Frames(2);
  EXPECT_FALSE(second);
  EXPECT_EQ(AdsManager::Instance.get(), first);
  EXPECT_TRUE(first->gameObject()->dontDestroyOnLoad());
  EXPECT_EQ(ads::AdNetwork::Current().InitializeRequests(), 1);
  // The two are the first manager's banner and rect; the copy must neither add its own nor take
  // these down while removing itself.
  EXPECT_EQ(ads::AdNetwork::Current().Banners().size(), 2u);
}

}  // namespace
}  // namespace torvane::game
