/*
 * Runs adverts against a scripted ad network and checks which answers and events arrive, in what
 * order and at which tick. Load and show requests only queue their results, which a later tick of
 * the network delivers, so a test acts, checks that nothing has come yet, ticks and then reads the
 * recorder. The network is shared by the whole process, so the fixture resets it before and after
 * each test. Outcomes are scripted on the network before the call they are meant to affect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/banner_view.h"
#include "platform/ads/interstitial_ad.h"
#include "platform/ads/mobile_ads.h"
#include "platform/ads/mobile_ads_event_executor.h"
#include "platform/ads/rewarded_ad.h"

namespace torvane::platform::ads {
namespace {

using engine::Log;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The default tick length, one frame at 60 frames per second; 120 ticks make two seconds.
constexpr double kFrame = 1.0 / 60.0;

/// Appends every advert event it hears, so a test can read what arrived and when.
struct Recorder {
  // Kept in order of arrival, so a single comparison checks both the content and the sequence.
  std::vector<std::string> calls;

  // The listeners hold a pointer to this recorder, so it has to outlive any advert that can still
  // raise events.
  void Watch(FullScreenAd& ad) {
    ad.OnAdFullScreenContentOpened += [this] { calls.push_back("opened"); };
    ad.OnAdFullScreenContentClosed += [this] { calls.push_back("closed"); };
    // The code is part of the text, so tests can tell one reason for a failed show from another.
    ad.OnAdFullScreenContentFailed += [this](const AdError& e) { calls.push_back("failed " + std::to_string(e.GetCode())); };
    ad.OnAdImpressionRecorded += [this] { calls.push_back("impression"); };
    ad.OnAdPaid += [this](const AdValue& v) { calls.push_back("paid " + std::to_string(v.Value) + " " + v.CurrencyCode); };
    ad.OnAdClicked += [this] { calls.push_back("clicked"); };
  }

  // Same idea for banners, with other words: the payment is recorded without its amount, and the
  // full-screen events appear as a page, because a banner opens one only when it is tapped.
  void Watch(BannerView& view) {
    view.OnBannerAdLoaded += [this] { calls.push_back("loaded"); };
    view.OnBannerAdLoadFailed += [this](const LoadAdError& e) { calls.push_back("load failed " + e.GetMessage()); };
    view.OnAdImpressionRecorded += [this] { calls.push_back("impression"); };
    view.OnAdPaid += [this](const AdValue&) { calls.push_back("paid"); };
    view.OnAdClicked += [this] { calls.push_back("clicked"); };
    view.OnAdFullScreenContentOpened += [this] { calls.push_back("page opened"); };
    view.OnAdFullScreenContentClosed += [this] { calls.push_back("page closed"); };
  }

  // The amount is cut to a whole number, so a reward of 5 coins reads "reward 5 coins".
  std::function<void(Reward)> RewardListener() {
    return [this](const Reward& r) { calls.push_back("reward " + std::to_string(static_cast<int>(r.Amount)) + " " + r.Type); };
  }

  // Hands over the list and leaves it empty, so each check sees only what arrived since the
  // previous one.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

class AdsSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script, the thread option and the log outlast a test, so all three are put back here.
    // The cleared log keeps Log::Contains from matching a line of an earlier test.
    AdNetwork::Reset();
    MobileAds::SetEventsOnMainThread(true);
    Log::Clear();
  }
  // Drops requests still pending, whose callbacks may refer to locals of the finished test.
  void TearDown() override { AdNetwork::Reset(); }

  static AdNetwork& Net() { return AdNetwork::Current(); }
  static void Tick(int frames = 1, double seconds = kFrame) {
    for (int i = 0; i < frames; ++i) Net().Tick(seconds);
  }

  // One tick is enough only while the load latency is zero. The result is null when the script
  // makes loads fail. The tick has to come before the return, because the callback writes to a
  // local variable.
  std::shared_ptr<InterstitialAd> LoadInterstitial() {
    std::shared_ptr<InterstitialAd> loaded;
    InterstitialAd::Load("unit/interstitial", {}, [&](std::shared_ptr<InterstitialAd> ad, const LoadAdError*) {
      loaded = std::move(ad);
    });
    Tick();
    return loaded;
  }

  // Works like LoadInterstitial and has the same limits: zero latency, and null after a scripted
  // failure.
  std::shared_ptr<RewardedAd> LoadRewarded() {
    std::shared_ptr<RewardedAd> loaded;
    RewardedAd::Load("unit/rewarded", {}, [&](std::shared_ptr<RewardedAd> ad, const LoadAdError*) {
      loaded = std::move(ad);
    });
    Tick();
    return loaded;
  }

  Recorder rec;
};

TEST_F(AdsSdkTest, InitialisationCompletesInsideTheNextTickOnTheMainThread) {
  MobileAds::SetEventsOnMainThread(false);  // initialisation ignores the option
  int completions = 0;
  std::thread::id ranOn;
  MobileAds::Initialize([&](InitializationStatus status) {
    ++completions;
    ranOn = std::this_thread::get_id();
    EXPECT_TRUE(status.Ready);
  });
  // Initialize only queues the completion; neither the callback nor the initialised state is there
  // before the tick.
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(Net().Initialized());
  Tick();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(Net().Initialized());
  // More ticks must not repeat the completion.
  Tick(3);
  EXPECT_EQ(completions, 1);
}

TEST_F(AdsSdkTest, ExecutorRunsQueuedWorkAtTheNextTickAndWorkQueuedDuringATickOneTickLater) {
  std::vector<std::string> order;
  MobileAdsEventExecutor::ExecuteInUpdate([&] { order.push_back("before tick 1"); });
  // Joining the thread before going on fixes the queue order, so this entry is certain to come
  // second.
  std::thread([&] { MobileAdsEventExecutor::ExecuteInUpdate([&] { order.push_back("from another thread"); }); }).join();
  InterstitialAd::Load("unit/interstitial", {}, [&](std::shared_ptr<InterstitialAd>, const LoadAdError*) {
    // The load result arrives during tick 1, so work queued from it has to wait for tick 2.
    MobileAdsEventExecutor::ExecuteInUpdate([&] { order.push_back("queued by the load result"); });
  });
  EXPECT_THAT(order, IsEmpty());
  Tick();
  EXPECT_THAT(order, ElementsAre("before tick 1", "from another thread"));
  Tick();
  EXPECT_THAT(order, ElementsAre("before tick 1", "from another thread", "queued by the load result"));

  // A load asked for by queued work is answered by a later tick, like any other.
  bool answered = false;
  MobileAdsEventExecutor::ExecuteInUpdate([&] {
    RewardedAd::Load("unit/rewarded", {}, [&](std::shared_ptr<RewardedAd>, const LoadAdError*) { answered = true; });
  });
  // The first tick runs the queued work, which only then asks for the advert; the second tick
  // brings the answer.
  Tick();
  EXPECT_FALSE(answered);
  Tick();
  EXPECT_TRUE(answered);
}

TEST_F(AdsSdkTest, ListenersRunOnTheNetworkThreadUnlessTheMainThreadOptionIsOn) {
  for (const bool onMain : {false, true}) {
    SCOPED_TRACE(onMain ? "main-thread option on" : "main-thread option off");
    MobileAds::SetEventsOnMainThread(onMain);
    std::thread::id loadedOn;
    std::thread::id queuedRanOn;
    InterstitialAd::Load("unit/interstitial", {}, [&](std::shared_ptr<InterstitialAd>, const LoadAdError*) {
      loadedOn = std::this_thread::get_id();
      MobileAdsEventExecutor::ExecuteInUpdate([&] { queuedRanOn = std::this_thread::get_id(); });
    });
    // Two ticks are needed: the first delivers the load result, which queues the work, and the
    // second runs that work.
    Tick(2);
    // One comparison covers both settings: with the option off the thread must differ from this
    // one, with it on it must be the same.
    EXPECT_EQ(loadedOn == std::this_thread::get_id(), onMain);
    // Work handed to the executor comes back to the ticking thread whatever the option says.
    EXPECT_EQ(queuedRanOn, std::this_thread::get_id());
  }
}

struct LoadCase {
  // Becomes the last part of the test's name, so it must be unique and hold only characters that
  // the test framework accepts.
  const char* name;
  AdFormat format;
  bool succeeds;
};

// Inherits the fixture for its resets and adds the parameter, so a case also starts on a fresh
// network.
class AdsSdkLoadTest : public AdsSdkTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(AdsSdkLoadTest, ScriptedOutcomeArrivesAtTheNextTickWithAnAdvertOrAnError) {
  const LoadCase& c = GetParam();
  Net().SetLoadSucceeds(c.succeeds);
  int answers = 0;
  bool gotAd = false;
  std::optional<LoadAdError> error;
  // The advert parameter is generic because the two full-screen formats pass different pointer
  // types. The error is copied, since the checks read it after the callback has returned.
  const auto onLoaded = [&](auto ad, const LoadAdError* e) {
    ++answers;
    gotAd = ad != nullptr;
    if (e) error = *e;
    if (ad) {
      EXPECT_THAT(ad->GetResponseInfo().ToString(), HasSubstr("unit/x"));
    }
  };
  // Declared outside the branches so that the view is still alive when the tick answers its load.
  std::unique_ptr<BannerView> banner;
  if (c.format == AdFormat::Interstitial) InterstitialAd::Load("unit/x", {}, onLoaded);
  if (c.format == AdFormat::Rewarded) RewardedAd::Load("unit/x", {}, onLoaded);
  if (c.format == AdFormat::Banner) {
    banner = std::make_unique<BannerView>("unit/x", AdSize::Banner, AdPosition::Top);
    // A banner reports through events instead of a callback, so the listeners are attached before
    // the load starts.
    banner->OnBannerAdLoaded += [&] {
      ++answers;
      gotAd = true;
    };
    banner->OnBannerAdLoadFailed += [&](const LoadAdError& e) {
      ++answers;
      error = e;
    };
    banner->LoadAd({});
  }
  EXPECT_EQ(answers, 0) << "answered inside the load call";
  Tick();
  ASSERT_EQ(answers, 1);
  EXPECT_EQ(gotAd, c.succeeds);
  // Together with the line above: exactly one of advert and error arrives, never both and never
  // neither.
  EXPECT_EQ(error.has_value(), !c.succeeds);
  if (error) {
    EXPECT_EQ(error->GetCode(), AdError::kNoFill);
    EXPECT_EQ(error->GetMessage(), "No fill");
    EXPECT_THAT(error->ToString(), HasSubstr("No fill"));
    EXPECT_THAT(error->ToString(), HasSubstr("Code: 3"));
  }
  ASSERT_EQ(Net().LoadCount(c.format), 1u);
  // The network also keeps a record of each request, with the outcome the script gave it.
  EXPECT_EQ(Net().Loads().back().fills, c.succeeds);
  // Extra ticks show that a request is answered only once.
  Tick(5);
  EXPECT_EQ(answers, 1);
}

// Three formats times two outcomes. The function at the end turns each case's name into the test's
// name, so a failure says which one it was.
INSTANTIATE_TEST_SUITE_P(AdsSdkFormats, AdsSdkLoadTest,
                         ::testing::Values(LoadCase{"InterstitialOk", AdFormat::Interstitial, true},
                                           LoadCase{"InterstitialFail", AdFormat::Interstitial, false},
                                           LoadCase{"RewardedOk", AdFormat::Rewarded, true},
                                           LoadCase{"RewardedFail", AdFormat::Rewarded, false},
                                           LoadCase{"BannerOk", AdFormat::Banner, true},
                                           LoadCase{"BannerFail", AdFormat::Banner, false}),
                         [](const ::testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

TEST_F(AdsSdkTest, EmptyUnitIdFailsAsAnInvalidRequestWithAWarning) {
  std::optional<LoadAdError> error;
  RewardedAd::Load("", {}, [&](std::shared_ptr<RewardedAd> ad, const LoadAdError* e) {
    EXPECT_EQ(ad, nullptr);
    if (e) error = *e;
  });
  // The warning comes from the load call itself, while the error still waits for the tick like any
  // other result.
  EXPECT_TRUE(Log::Contains("empty advert unit id"));
  Tick();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->GetCode(), AdError::kInvalidRequest);
}

struct LatencyCase {
  double latency;
  double frame;
  // The latency divided by the frame length, rounded up and at least 1: 1 s at 0.4 s per frame is
  // 2.5, so the third tick answers, and a latency of 0 still needs one tick.
  int ticksToAnswer;
};

TEST_F(AdsSdkTest, LoadLatencyCountsRealSecondsAcrossTicks) {
  const LatencyCase cases[] = {{0, kFrame, 1}, {0.5, 0.1, 5}, {0.5, 0.25, 2}, {2, kFrame, 120}, {1, 0.4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "latency " << c.latency << " frame " << c.frame);
    // The latency set for the previous row would otherwise still be in the script.
    AdNetwork::Reset();
    MobileAds::SetEventsOnMainThread(true);
    Net().SetLoadLatency(c.latency);
    int ticks = 0;
    bool answered = false;
    InterstitialAd::Load("unit/interstitial", {}, [&](auto, const LoadAdError*) { answered = true; });
    Net().SetLoadLatency(10);  // a later script change leaves the request already made alone
    // The cap ends the loop if the answer never comes; the check below then fails instead of the
    // test hanging.
    while (!answered && ticks < 1000) {
      Tick(1, c.frame);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticksToAnswer);
  }
}

TEST_F(AdsSdkTest, BadLatencyAndFrameDurationsAreRefusedWithAWarning) {
  Net().SetLoadLatency(1);
  Net().SetLoadLatency(-2);
  Net().SetLoadLatency(std::numeric_limits<double>::quiet_NaN());
  // Both bad values are refused and the earlier latency of 1 stays in force.
  EXPECT_EQ(Net().GetScript().loadLatency, 1);
  EXPECT_TRUE(Log::Contains("load latency -2 refused"));

  bool answered = false;
  InterstitialAd::Load("unit/interstitial", {}, [&](auto, const LoadAdError*) { answered = true; });
  // An infinite frame would answer the load at once if it were counted, and a frame of -5 s would
  // push the answer back.
  Tick(1, std::numeric_limits<double>::infinity());
  Tick(1, -5);
  EXPECT_FALSE(answered);
  EXPECT_TRUE(Log::Contains("not usable"));
  // Exactly the latency of 1 s. The answer comes now, so neither of the refused ticks changed the
  // time left to wait.
  Tick(1, 1.0);
  EXPECT_TRUE(answered);
}

TEST_F(AdsSdkTest, ReleasedInterstitialOpensAtTheNextTickAndClosesOneTickLater) {
  auto ad = LoadInterstitial();
  ASSERT_TRUE(ad);
  rec.Watch(*ad);
  EXPECT_TRUE(ad->CanShowAd());
  // Show only queues the opening. The advert is used up at once all the same, so CanShowAd turns
  // false before anything is on screen.
  ad->Show();
  EXPECT_THAT(rec.Take(), IsEmpty()) << "events raised inside Show";
  EXPECT_FALSE(Net().InterstitialOpen());
  EXPECT_FALSE(ad->CanShowAd());

  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("opened", "impression", "paid 1000 USD"));
  EXPECT_TRUE(Net().InterstitialOpen());
  EXPECT_FALSE(Net().RewardedOpen());
  // The network describes the advert that is open, so a test can tell which unit is on screen.
  const auto open = Net().OpenFullScreen();
  ASSERT_TRUE(open);
  EXPECT_EQ(open->adUnitId, "unit/interstitial");

  // Without the hold setting the advert closes by itself one tick after it opened.
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("closed"));
  EXPECT_FALSE(Net().InterstitialOpen());
  Tick(5);
  EXPECT_THAT(rec.Take(), IsEmpty());
}

TEST_F(AdsSdkTest, HeldAdvertStaysOpenUntilThePlayerClosesItAndTheCloseEventFollowsAtTheNextTick) {
  Net().SetHoldFullScreen(true);
  auto ad = LoadInterstitial();
  rec.Watch(*ad);
  EXPECT_FALSE(Net().CloseFullScreen()) << "nothing is open yet";
  ad->Show();
  // Two seconds of ticks bring the opening events once and no close.
  Tick(120);
  EXPECT_THAT(rec.Take(), ElementsAre("opened", "impression", "paid 1000 USD"));
  EXPECT_TRUE(Net().InterstitialOpen());

  // The click and the close only queue their events, but the screen state changes immediately. The
  // events follow in the order of the calls.
  EXPECT_TRUE(Net().ClickFullScreen());
  EXPECT_TRUE(Net().CloseFullScreen());
  EXPECT_FALSE(Net().InterstitialOpen()) << "closed on screen at once";
  // Already closed, so there is nothing left to close, although the event has not been delivered
  // yet.
  EXPECT_FALSE(Net().CloseFullScreen());
  EXPECT_THAT(rec.Take(), IsEmpty());
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("clicked", "closed"));
}

TEST_F(AdsSdkTest, ScriptedShowFailureRaisesFailedAndNeverOpens) {
  auto ad = LoadInterstitial();
  rec.Watch(*ad);
  // Set after the load, and it applies to the advert already loaded: CanShowAd answers false
  // straight away.
  Net().SetShowSucceeds(false);
  EXPECT_FALSE(ad->CanShowAd());
  ad->Show();
  EXPECT_THAT(rec.Take(), IsEmpty());
  // Several ticks, to show that the failure comes once and that no opening follows it.
  Tick(3);
  EXPECT_THAT(rec.Take(), ElementsAre("failed " + std::to_string(AdError::kNotReady)));
  EXPECT_FALSE(Net().InterstitialOpen());
  // A failed show is still recorded, marked as not opening.
  ASSERT_EQ(Net().Shows().size(), 1u);
  EXPECT_FALSE(Net().Shows()[0].opens);
}

TEST_F(AdsSdkTest, AnAdvertShownTwiceFailsTheSecondTime) {
  auto ad = LoadInterstitial();
  rec.Watch(*ad);
  ad->Show();
  // One tick opens the advert and the next closes it, so nothing else is open when it is shown
  // again. The second failure is therefore about the used advert.
  Tick(2);
  EXPECT_THAT(rec.Take(), ElementsAre("opened", "impression", "paid 1000 USD", "closed"));
  EXPECT_FALSE(ad->CanShowAd());
  ad->Show();
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("failed " + std::to_string(AdError::kAlreadyShown)));
  EXPECT_FALSE(Net().InterstitialOpen());
}

TEST_F(AdsSdkTest, OnlyOneFullScreenAdvertOpensAtATime) {
  // Keeps the first advert on screen while the second one tries to open.
  Net().SetHoldFullScreen(true);
  auto first = LoadInterstitial();
  auto second = LoadRewarded();
  Recorder secondRec;
  secondRec.Watch(*second);
  first->Show();
  Tick();
  second->Show(secondRec.RewardListener());
  Tick();
  // The failure is the only event, so no reward is paid, and the first advert stays open.
  EXPECT_THAT(secondRec.Take(), ElementsAre("failed " + std::to_string(AdError::kAnotherAdOpen)));
  EXPECT_TRUE(Net().InterstitialOpen());
}

struct RewardCase {
  const char* name;
  bool rewardEarned;
  bool hold;
  // The reward comes in the opening tick, after the payment. The second tick brings the close, or
  // nothing while the advert is held.
  std::vector<std::string> firstTick;
  std::vector<std::string> secondTick;
};

TEST_F(AdsSdkTest, RewardIsEarnedAsTheAdvertOpensOrNotAtAllWhenThePlayerClosesEarly) {
  const RewardCase cases[] = {
      {"watched, released", true, false, {"opened", "impression", "paid 1000 USD", "reward 5 coins"}, {"closed"}},
      {"closed early, released", false, false, {"opened", "impression", "paid 1000 USD"}, {"closed"}},
      {"watched, held", true, true, {"opened", "impression", "paid 1000 USD", "reward 5 coins"}, {}},
      {"closed early, held", false, true, {"opened", "impression", "paid 1000 USD"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Hold and reward settings would otherwise carry over to the next row.
    AdNetwork::Reset();
    MobileAds::SetEventsOnMainThread(true);
    Net().SetReward({5, "coins"});
    Net().SetRewardEarned(c.rewardEarned);
    Net().SetHoldFullScreen(c.hold);
    auto ad = LoadRewarded();
    ASSERT_TRUE(ad);
    rec.Watch(*ad);
    ad->Show(rec.RewardListener());
    Tick();
    EXPECT_EQ(rec.Take(), c.firstTick);
    const auto open = Net().OpenFullScreen();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->format, AdFormat::Rewarded);
    // The open advert reports the same result as the events did.
    EXPECT_EQ(open->rewardEarned, c.rewardEarned);
    Tick();
    EXPECT_EQ(rec.Take(), c.secondTick);
    // A released advert has closed by the second tick, so only a held one is still open.
    EXPECT_EQ(Net().RewardedOpen(), c.hold);
    if (c.hold) {
      Net().CloseFullScreen();
      Tick();
      EXPECT_THAT(rec.Take(), ElementsAre("closed")) << "closing never pays a reward";
    }
  }
}

TEST_F(AdsSdkTest, DestroyedAdvertsHearNothingMore) {
  // Destroyed while the load is pending.
  auto banner = std::make_unique<BannerView>("unit/banner", AdSize::Banner, AdPosition::Top);
  rec.Watch(*banner);
  banner->LoadAd({});
  banner->Destroy();
  // A load on a destroyed view only leaves a log line; no request result ever reaches the
  // listeners.
  banner->LoadAd({});
  EXPECT_TRUE(Log::Contains("after it was destroyed"));
  Tick(3);
  EXPECT_THAT(rec.Take(), IsEmpty());

  // Destroyed between Show and opening: the slot is free for the next advert.
  auto ad = LoadInterstitial();
  rec.Watch(*ad);
  ad->Show();
  // The show is still waiting for its tick. Destroying the advert withdraws it, so neither an
  // opening nor a failure is reported.
  ad->Destroy();
  EXPECT_FALSE(ad->CanShowAd());
  Tick(3);
  EXPECT_THAT(rec.Take(), IsEmpty());
  EXPECT_FALSE(Net().InterstitialOpen());

  // Destroyed while open and held.
  Net().SetHoldFullScreen(true);
  auto held = LoadRewarded();
  rec.Watch(*held);
  held->Show(rec.RewardListener());
  Tick();
  // Throws away the opening events and the reward, so the last check sees only what follows the
  // destruction.
  rec.Take();
  // Takes the advert off the screen at once and, unlike a player closing it, raises no closed
  // event.
  held->Destroy();
  EXPECT_FALSE(Net().RewardedOpen());
  EXPECT_FALSE(Net().CloseFullScreen());
  Tick(3);
  EXPECT_THAT(rec.Take(), IsEmpty());
}

TEST_F(AdsSdkTest, ListenerThatDestroysItsAdvertStopsTheRemainingListenersAndTheReward) {
  auto ad = LoadRewarded();
  // Attached before the recorder's listeners, so it runs first. Destroying the advert here drops
  // the rest of this event, the impression, the payment and the reward.
  ad->OnAdFullScreenContentOpened += [&] {
    rec.calls.push_back("first opened listener");
    ad->Destroy();
  };
  rec.Watch(*ad);
  ad->Show(rec.RewardListener());
  Tick(3);
  EXPECT_THAT(rec.Take(), ElementsAre("first opened listener"));
}

TEST_F(AdsSdkTest, ReleasingTheLastReferenceDuringItsOwnEventIsSafe) {
  auto ad = LoadInterstitial();
  // The running listener belongs to the advert it releases, so the code raising the event has to
  // keep the listeners alive until the call returns.
  ad->OnAdFullScreenContentOpened += [&] {
    rec.calls.push_back("opened");
    ad.reset();  // the advert is freed while its event is being raised
  };
  // Must never run, because the advert is gone by the time its turn comes.
  ad->OnAdFullScreenContentOpened += [&] { rec.calls.push_back("second listener"); };
  ad->Show();
  Tick(3);
  EXPECT_THAT(rec.Take(), ElementsAre("opened"));
  EXPECT_FALSE(Net().InterstitialOpen());

  auto next = LoadInterstitial();
  rec.Watch(*next);
  // Would fail with another advert open if the freed one still occupied the screen.
  next->Show();
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("opened", "impression", "paid 1000 USD")) << "the slot was freed";
}

TEST_F(AdsSdkTest, ResetSilencesAdvertsAndQueuedWorkOfTheOldNetwork) {
  bool answered = false;
  bool queuedRan = false;
  InterstitialAd::Load("unit/interstitial", {}, [&](auto, const LoadAdError*) { answered = true; });
  MobileAdsEventExecutor::ExecuteInUpdate([&] { queuedRan = true; });
  auto oldBanner = std::make_unique<BannerView>("unit/banner", AdSize::Banner, AdPosition::Top);
  // A load, a queued piece of work and a live banner are all outstanding at this moment; none of
  // them may reach the new network.
  AdNetwork::Reset();
  Tick(3);
  EXPECT_FALSE(answered);
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(Net().BannerShown()) << "the old view belongs to the old network";
  oldBanner->LoadAd({});
  // The load goes through a view of the old network, so the new one must not count it.
  EXPECT_EQ(Net().LoadCount(AdFormat::Banner), 0u);
}

TEST_F(AdsSdkTest, BannerShownStateFollowsShowHideAndDestroyWhetherOrNotItLoaded) {
  // Loads fail on purpose, to show that the shown state does not depend on having content.
  Net().SetLoadSucceeds(false);
  BannerView banner("unit/banner", AdSize::Banner, AdPosition::Top);
  // Given by coordinates instead of a named position, which the network reports as a custom
  // position.
  BannerView rect("unit/rect", AdSize::MediumRectangle, 10, 20);
  banner.LoadAd({});
  Tick();
  EXPECT_FALSE(banner.IsLoaded());
  EXPECT_TRUE(Net().BannerShown()) << "a new view is in its shown state";
  // Medium rectangles are tracked apart from ordinary banners, so hiding one below leaves the
  // other's state alone.
  EXPECT_TRUE(Net().RectShown());

  rect.Hide();
  EXPECT_TRUE(Net().BannerShown());
  EXPECT_FALSE(Net().RectShown());
  banner.Hide();
  EXPECT_FALSE(Net().BannerShown());
  banner.Show();
  EXPECT_TRUE(Net().BannerShown());

  // The views are listed in the order they were created, hidden ones included: the banner is entry
  // 0 and the rectangle entry 1.
  auto onScreen = Net().Banners();
  ASSERT_EQ(onScreen.size(), 2u);
  EXPECT_EQ(onScreen[0].size, AdSize::Banner);
  EXPECT_EQ(onScreen[0].position, AdPosition::Top);
  EXPECT_FALSE(onScreen[0].customPosition);
  EXPECT_TRUE(onScreen[0].shown);
  EXPECT_EQ(onScreen[1].size, AdSize::MediumRectangle);
  EXPECT_TRUE(onScreen[1].customPosition);
  EXPECT_EQ(onScreen[1].x, 10);
  EXPECT_EQ(onScreen[1].y, 20);
  EXPECT_FALSE(onScreen[1].shown);

  banner.Destroy();
  // Show on a destroyed view has no effect, so both the network and the view still report it as
  // not shown.
  banner.Show();
  EXPECT_FALSE(Net().BannerShown());
  EXPECT_FALSE(banner.IsShown());
  onScreen = Net().Banners();
  // Destroying takes a view off the list, while the rectangle stays on it although hidden.
  ASSERT_EQ(onScreen.size(), 1u);
  EXPECT_EQ(onScreen[0].adUnitId, "unit/rect");
}

TEST_F(AdsSdkTest, BannerImpressionIsRecordedOnceWhenLoadedContentIsFirstShown) {
  BannerView banner("unit/banner", AdSize::Banner, AdPosition::Bottom);
  rec.Watch(banner);
  banner.LoadAd({});
  banner.Hide();  // how the game requests its banners: load, then hide at once
  Tick();
  // The content arrived while the view was hidden, so no impression is counted yet.
  EXPECT_THAT(rec.Take(), ElementsAre("loaded"));
  banner.Show();
  // Show does not raise the impression itself; the next tick does.
  EXPECT_THAT(rec.Take(), IsEmpty());
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("impression", "paid"));
  // Hiding and showing the same content again must not earn a second impression.
  banner.Hide();
  banner.Show();
  Tick();
  EXPECT_THAT(rec.Take(), IsEmpty());

  banner.LoadAd({});  // fresh content earns a fresh impression
  Tick();
  // The view is already visible, so the load and its impression fall into the same tick.
  EXPECT_THAT(rec.Take(), ElementsAre("loaded", "impression", "paid"));
}

TEST_F(AdsSdkTest, NewerBannerLoadSupersedesAPendingOne) {
  BannerView banner("unit/banner", AdSize::Banner, AdPosition::Top);
  rec.Watch(banner);
  Net().SetLoadSucceeds(false);
  Net().SetLoadLatency(1);
  // This request takes the script as it is now: a failure after one second. The next one succeeds
  // at the following tick.
  banner.LoadAd({});
  Net().SetLoadSucceeds(true);
  Net().SetLoadLatency(0);
  banner.LoadAd({});
  // Ninety ticks are 1.5 s, well past the moment the first request was due, so its failure would
  // be in the list if it had not been replaced.
  Tick(90);
  EXPECT_THAT(rec.Take(), ElementsAre("loaded", "impression", "paid"));
  // The replaced request still counts as made.
  EXPECT_EQ(Net().LoadCount(AdFormat::Banner), 2u);
}

TEST_F(AdsSdkTest, BannerClickOpensTheAdvertisersPageForOneTick) {
  BannerView banner("unit/banner", AdSize::Banner, AdPosition::Top);
  rec.Watch(banner);
  // The network addresses a banner by this id, which stays the same across loads and hiding.
  const auto id = Net().Banners().at(0).id;
  EXPECT_FALSE(Net().ClickBanner(id)) << "nothing to tap before the load";
  banner.LoadAd({});
  Tick();
  // Discards the load and impression events, so the following checks see the click alone.
  rec.Take();
  ASSERT_TRUE(Net().ClickBanner(id));
  EXPECT_THAT(rec.Take(), IsEmpty());
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("clicked", "page opened"));
  // The page closes by itself one tick after it opened.
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("page closed"));
  banner.Hide();
  // A hidden banner cannot be tapped, even with content loaded.
  EXPECT_FALSE(Net().ClickBanner(id));
}

TEST_F(AdsSdkTest, APlayerWhoWatchesAHeldRewardedAdvertEarnsItsRewardOnceAtTheNextTick) {
  MobileAds::SetEventsOnMainThread(true);
  Net().SetReward({5, "coins"});
  // With this off, opening the advert pays nothing, so the reward can only come from the call
  // below.
  Net().SetRewardEarned(false);
  Net().SetHoldFullScreen(true);
  EXPECT_FALSE(Net().EarnFullScreenReward()) << "nothing is open";
  auto ad = LoadRewarded();
  ASSERT_TRUE(ad);
  rec.Watch(*ad);
  ad->Show(rec.RewardListener());
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("opened", "impression", "paid 1000 USD"));

  // Stands for the player watching to the end. The call only queues the reward, and a repeat is
  // refused while it is pending as well as after it is paid.
  EXPECT_TRUE(Net().EarnFullScreenReward());
  EXPECT_FALSE(Net().EarnFullScreenReward()) << "a second earn while the first is pending";
  EXPECT_THAT(rec.Take(), IsEmpty()) << "earned inside the call";
  Tick();
  EXPECT_THAT(rec.Take(), ElementsAre("reward 5 coins"));
  EXPECT_TRUE(Net().OpenFullScreen()->rewardEarned);
  EXPECT_FALSE(Net().EarnFullScreenReward());
  Net().CloseFullScreen();
  Tick();
  // Closing after the reward was paid does not pay it again.
  EXPECT_THAT(rec.Take(), ElementsAre("closed"));

  // An interstitial has no reward to earn.
  auto interstitial = LoadInterstitial();
  rec.Watch(*interstitial);
  interstitial->Show();
  Tick();
  rec.Take();
  // The hold setting is still on, so the interstitial is open; the refusal comes from its format
  // and not from an empty screen.
  EXPECT_FALSE(Net().EarnFullScreenReward());
}

}  // namespace
}  // namespace torvane::platform::ads
