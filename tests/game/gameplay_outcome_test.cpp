/*
 * Checks how a level ends and where the player goes next. ShowVictoryPanel and ShowlosePanel stop
 * the level at once, while payment, popups and outcome adverts follow from about four seconds
 * later, so many tests look on both sides of that delay. A win moves LevelCount and
 * PlayingPlayedLevel, and next and skip take their scene from the stored keys, with FromMenu and
 * SkipLevel telling the new scene how to choose its level. A requested load shows on the following
 * frame, hence the Frames(1) between a button and the checks on the new scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;

// ---------------------------------------------------------------- progress keys

TEST_F(GameplayTest, AWinOpensTheNextLevelOrMovesTheReplayPointerButNotPastTheLast) {
  struct Case {
    const char* what;
    int lc, ppl, csl;  // the level played follows from these (level list)
    // played is the index the scene must choose from the three keys. The other two are the
    // frontier and the replay pointer expected after the win.
    int played, lcAfter, pplAfter;
  };
  // The replay pointer becomes the played index plus one, not the old pointer plus one: pointer 1
  // with level 2 played gives 3. LevelCount rises only if the played level was the frontier, so 10
  // stays 10. Both stop at 15, the last index.
  for (const Case& c :
       {Case{"frontier", 3, 3, 3, 3, 4, 4}, Case{"replay", 4, 1, 1, 1, 4, 2},
        Case{"replay above the pointer", 10, 1, 2, 2, 10, 3}, Case{"last level", 15, 15, 15, 15, 15, 15},
        Case{"frontier chosen with a stale pointer", 6, 2, 6, 6, 7, 7}}) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("LevelCount", c.lc);
    PlayerPrefs::SetInt("PlayingPlayedLevel", c.ppl);
    PlayerPrefs::SetInt("CurrentSelectedLevel", c.csl);
    PlayerPrefs::SetInt("FromMenu", 1);
    Enter(SceneFor(c.played));
    // Stops here if another level was chosen, because the expected keys below hold only for the
    // played index.
    ASSERT_EQ(level.gpc->mId, c.played);
    level.gpc->ShowVictoryPanel();
    // No time has passed since the win, so the keys must be written at once. A player who leaves
    // before the popup keeps the progress.
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), c.lcAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayingPlayedLevel"), c.pplAfter);
  }
}

TEST_F(GameplayTest, OnlyTheFirstWinOfAFreeModeSceneCountsAsProgress) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("LevelCount", 5);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 5);
  Enter("FreeWorld");
  GamePlayController& g = *level.gpc;
  // Differs from the index 5 chosen at scene start, so the checks can tell which of the two drives
  // progress. If mId counted, level 9 would not be the frontier and LevelCount would stay 5.
  g.mId = 9;  // a picked mission
  g.ShowVictoryPanel();
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 6) << "the level chosen at scene start counts";
  RunFor(4);
  // -1 marks the scene's progress as used up. The second win below therefore leaves both keys at
  // 6.
  EXPECT_EQ(g.LevelNumber, -1);
  g.mId = 3;
  g.ShowVictoryPanel();
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 6);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayingPlayedLevel"), 6);
}

// ---------------------------------------------------------------- win, payment, double reward

TEST_F(GameplayTest, AWinStopsTheLevelAndPaysFourSecondsLater) {
  PlayerPrefs::SetInt("CoinBalance", 200);
  Play(2, 2);
  GamePlayController& g = *level.gpc;
  GameObject* car = g.opencar.get();
  const float drag = DragOf(car);
  // Set below full so that the refill to 1 after the win can be seen.
  g.HealthBar->SetFillAmount(0.3f);
  g.ShowVictoryPanel();

  EXPECT_TRUE(g.missionComplete);
  EXPECT_FALSE(g.stoptime);
  // -1 means no level is running. Four seconds later the value becomes 0, so it tells a level that
  // has just ended from a scene at rest.
  EXPECT_EQ(g.mId, -1);
  EXPECT_EQ(g.timerText->text, "");
  // The text already names the 400 coins of level index 2, although the balance is not raised
  // until the delay is over.
  EXPECT_EQ(g.MissionCompetedCoin->text, "Coin Collected : 400");
  EXPECT_TRUE(Shown(g.particaleVictory));
  EXPECT_FALSE(Shown(g.controllesbuttons));
  EXPECT_FALSE(Shown(g.indicatorpane));
  EXPECT_FALSE(Shown(g.timeHolder));
  EXPECT_FLOAT_EQ(g.HealthBar->fillAmount(), 1);
  EXPECT_FALSE(level.police->GetComponent<engine::AudioSource>()->enabled()) << "no siren after a snow win";
  EXPECT_GT(DragOf(car), drag) << "the vehicle brakes";
  EXPECT_FLOAT_EQ(g.musicAd->volume(), SoundManager::kOutcomeMusicVolume);

  auto* chase = g.MainCamera->GetComponent<platform::ChaseCamera>();
  EXPECT_EQ(chase->modeSwitchCount, 4) << "the braking step switches the driving camera on from mode 3";

  // Both chasers are moved out of their home state, so the checks at the end prove a real reset
  // and not an untouched start value.
  level.police->transform().SetPosition({3, 0, 3});
  level.race->GetComponent<platform::VehicleAiDriver>()->waypointIndex = 5;
  // 3.9 s and then 0.2 s more bracket the four seconds. Before that neither the coins nor the
  // completion event may appear.
  RunFor(3.9);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 200);
  EXPECT_FALSE(Sent("user_complete_level3"));
  RunFor(0.2);
  // 200 coins at the start plus 400 for level index 2.
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 600);
  EXPECT_EQ(g.coinText->text, "600");
  EXPECT_TRUE(Sent("user_complete_level3"));
  EXPECT_TRUE(Shown(g.popupMissionComplete));
  EXPECT_FALSE(car->activeSelf());
  EXPECT_FALSE(Shown(g.particaleVictory));
  for (GameObject* m : level.missions) EXPECT_FALSE(m->activeSelf());
  EXPECT_EQ(g.mId, 0);
  // Clears the level for progress as well, so a further win in this scene cannot move the keys
  // again.
  EXPECT_EQ(g.LevelNumber, -1);
  EXPECT_EQ(level.police->transform().position(), level.policeHome->transform().position());
  EXPECT_EQ(level.race->transform().position(), level.raceHome->transform().position());
  EXPECT_EQ(level.race->GetComponent<platform::VehicleAiDriver>()->waypointIndex, 0);
}

TEST_F(GameplayTest, TheDoubleRewardPaysTheMissionCoinsOnceMoreForAWatchedAdvert) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("CoinBalance", 200);
  // The services are created before the scene starts. Tests that leave them out run without any
  // adverts.
  MakeServices();
  Play(2, 2);
  GamePlayController& g = *level.gpc;
  g.ShowVictoryPanel();
  RunFor(4.1);
  ASSERT_EQ(PlayerPrefs::GetInt("CoinBalance"), 600);
  EXPECT_TRUE(Shown(g.Reward2xButton));
  RunFor(4);  // the paced interstitial comes and goes

  g.onclickreward2x();
  g.SetRewardedId(4);
  // The number is stored when the advert is requested, before it has been watched. The coins come
  // later.
  EXPECT_EQ(PlayerPrefs::GetInt("RewardID"), 4);
  RunFor(4.5);
  // 600 already paid plus another 400. The text names 800 because it shows the doubled mission
  // reward, not the amount added now.
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 1000);
  EXPECT_EQ(g.rewardsxtext->text, " Congratulations YOU GET : 800 coins");
  EXPECT_TRUE(Shown(g.popupreward2x));
  EXPECT_FALSE(Shown(g.Reward2xButton));
}

TEST_F(GameplayTest, TheDoubleRewardPaysNothingForAnotherRewardNumberOrAnUnfinishedAdvert) {
  PlayerPrefs::SetInt("GameSession", 3);
  MakeServices();
  Play(4, 4);
  GamePlayController& g = *level.gpc;
  g.ShowVictoryPanel();
  RunFor(8);
  const int paid = PlayerPrefs::GetInt("CoinBalance");
  // Level index 4 pays 600 into an empty balance. This is the base that the three refused requests
  // below must leave unchanged.
  ASSERT_EQ(paid, 600);

  g.SetRewardedId(3);  // the grant acts only on 4
  RunFor(4.5);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), paid);

  // The number is right this time, but the advert ends without a reward, so neither coins nor
  // popup may follow.
  ads::AdNetwork::Current().SetRewardEarned(false);
  g.SetRewardedId(4);
  RunFor(4.5);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), paid);
  EXPECT_FALSE(Shown(g.popupreward2x));

  // The reward is switched back on, so the missing connection is the one thing left that can stop
  // the payment.
  probe->isavailable = false;
  ads::AdNetwork::Current().SetRewardEarned(true);
  // Freezes the clock on purpose. The request must set it running again even though no advert can
  // be shown, or the player would be left in a stopped scene.
  engine::Time::SetTimeScale(0);
  g.SetRewardedId(4);
  EXPECT_EQ(engine::Time::timeScale(), 1) << "every rewarded request unfreezes";
  RunFor(4.5);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), paid);
}

// This handler adds a flat 100 whatever the level pays: 50 becomes 150. It is separate from the
// grant that follows a rewarded advert.
TEST_F(GameplayTest, TheButtonHandlerOfTheDoubleRewardPaysAHundred) {
  PlayerPrefs::SetInt("CoinBalance", 50);
  Play(1, 1);
  level.gpc->DoubleYouReward();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 150);
}

// ---------------------------------------------------------------- advert pacing of the outcome

TEST_F(GameplayTest, AfterAWinANewPlayerSeesAnInterstitialOnlyForEvenLevelNumbers) {
  struct Case {
    int stage, index;
    bool interstitial, doubleReward;
  };
  // At stage 1, index 1 is level number 2 and gets an interstitial, while index 2 is number 3 and
  // gets none. At stage 2 the same index 2 does get one, so the even rule ends with stage 1, and
  // the double reward button starts there.
  for (const Case& c :
       {Case{1, 1, true, false}, Case{1, 2, false, false}, Case{2, 2, true, true}, Case{3, 5, true, true}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " level index " + std::to_string(c.index));
    Relaunch();
    PlayerPrefs::SetInt("GameSession", c.stage);
    MakeServices();
    Play(c.index, c.index, c.stage);
    level.gpc->ShowVictoryPanel();
    // Taken after the win, so an advert loaded during level start is not counted as part of the
    // outcome.
    const std::size_t before = InterstitialLoads();
    RunFor(4.1);
    // Checked just after the popup appears and before the extra two seconds in which the
    // interstitial comes.
    EXPECT_EQ(Shown(level.gpc->Reward2xButton), c.doubleReward);
    RunFor(2);
    EXPECT_EQ(InterstitialLoads() - before, c.interstitial ? 1u : 0u);
    EXPECT_EQ(Log::Contains("Ads gameplay"), c.interstitial);
  }
}

TEST_F(GameplayTest, TheCompletionInterstitialBringsTheRectangleBannerForSomeLevelNumbers) {
  for (int index : {0, 2, 3, 4, 5, 6, 7, 15}) {
    const int number = index + 1;
    // Of the numbers tried, 1, 5, 6, 8 and 16 bring the banner, and 3, 4 and 7 do not. The rule
    // works on level numbers, so the index list above is one lower.
    const bool banner = number == 1 || number == 5 || number == 6 || number >= 8;
    SCOPED_TRACE("level number " + std::to_string(number));
    Relaunch();
    PlayerPrefs::SetInt("GameSession", 3);
    MakeServices();
    Play(index, index);
    // The banner must be off before the win, or a banner left from level start would pass for the
    // one that follows completion.
    ASSERT_FALSE(ads::AdNetwork::Current().RectShown());
    level.gpc->ShowVictoryPanel();
    RunFor(8);
    EXPECT_EQ(ads::AdNetwork::Current().RectShown(), banner);
  }
}

TEST_F(GameplayTest, ALossShowsTheFailedPopupFourSecondsLaterAndANewPlayerNoAdvertNorSkip) {
  PlayerPrefs::SetInt("GameSession", 1);
  MakeServices();
  Play(3, 3, 1);
  GamePlayController& g = *level.gpc;
  // A value left over from the failed try has to be cleared at once, otherwise the next try would
  // begin with hits already counted.
  g.counterhit = 12;
  g.ShowlosePanel();
  EXPECT_EQ(g.counterhit, 0);
  EXPECT_FALSE(Shown(g.skipLevelButton));
  EXPECT_TRUE(Shown(g.particaleLoss));
  EXPECT_FALSE(g.stoptime);
  // LevelNumber keeps the failed index while mId already shows that no level is running. The later
  // fail event can still name level 4 from it.
  EXPECT_EQ(g.LevelNumber, 3);
  EXPECT_EQ(g.mId, -1);
  for (GameObject* m : level.missions) EXPECT_FALSE(m->activeSelf());
  EXPECT_FALSE(Shown(g.popupMissionFailed));
  RunFor(4.1);
  EXPECT_TRUE(Shown(g.popupMissionFailed));
  EXPECT_FALSE(Shown(g.particaleLoss));
  EXPECT_FALSE(g.opencar->activeSelf());
  EXPECT_TRUE(Sent("user_fail_level4"));
  // Runs well past the popup, since an outcome advert would come some time after it.
  RunFor(4);
  EXPECT_EQ(InterstitialLoads(), 0u);
  EXPECT_EQ(g.LevelNumber, 3) << "a loss keeps the failed level's index";
}

TEST_F(GameplayTest, FailingLevelIndexTwoShowsTheRectangleBannerInsteadOfAnInterstitial) {
  struct Case {
    int index;
    bool interstitial;
  };
  // Index 2 asks for the in-game rating in place of the interstitial, and index 3 gets the
  // interstitial. The rectangle banner appears in both cases.
  for (const Case& c : {Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE("level index " + std::to_string(c.index));
    Relaunch();
    PlayerPrefs::SetInt("GameSession", 2);
    MakeServices();
    Play(c.index, c.index, 2);
    EXPECT_TRUE(Shown(level.gpc->skipLevelButton));
    level.gpc->ShowlosePanel();
    RunFor(8.5);
    // The total is compared, not a difference, so this also fails if an interstitial was loaded
    // before the loss.
    EXPECT_EQ(InterstitialLoads(), c.interstitial ? 1u : 0u);
    EXPECT_EQ(Log::Contains("In Game Rating"), !c.interstitial);
    EXPECT_TRUE(ads::AdNetwork::Current().RectShown());
  }
}

TEST_F(GameplayTest, AWonMissionCannotBeLostByTheCountdownAfterwards) {
  // Half a second of countdown would run out during the one second waited below. The win has to
  // stop the countdown, or the same level would be won and then failed.
  missionTimes[2] = 0.5f;
  Play(2, 2);
  level.gpc->ShowVictoryPanel();
  RunFor(1);
  EXPECT_FALSE(level.gpc->IsInvoking("Levelfailed"));
  EXPECT_FALSE(Shown(level.gpc->particaleLoss));
}

// ---------------------------------------------------------------- ways out of the level

TEST_F(GameplayTest, NextLoadsTheSceneOfTheLevelToContinueWith) {
  struct Case {
    const char* what;
    // The first three are stored keys and played is the index they lead to. next is the index
    // expected after the win has moved the keys.
    int lc, ppl, csl, played;  // the win then moves the keys
    const char* scene;
    int next;
  };
  // A win at 7 moves the keys to 8, the first forest level, and a win at 12 moves them to 13, the
  // first desert level. A replay of 1 with frontier 4 goes on to 2 and does not jump to the
  // frontier.
  for (const Case& c :
       {Case{"frontier", 3, 3, 3, 3, "SnowEnvironment", 4}, Case{"replay", 4, 1, 1, 1, "SnowEnvironment", 2},
        Case{"into the forest", 7, 7, 7, 7, "ForestEnvironment", 8},
        Case{"into the desert", 12, 12, 12, 12, "DesertEnvironment", 13}}) {
    SCOPED_TRACE(c.what);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("LevelCount", c.lc);
    PlayerPrefs::SetInt("PlayingPlayedLevel", c.ppl);
    PlayerPrefs::SetInt("CurrentSelectedLevel", c.csl);
    PlayerPrefs::SetInt("FromMenu", 1);
    Enter(SceneFor(c.played));
    level.gpc->ShowVictoryPanel();
    RunFor(4.1);
    const int unloads = world.unloadUnusedAssetsCount();
    level.gpc->OnclickNext();
    // With 0 the new scene takes the replay pointer and opens its briefing. The value 1 stored for
    // entry would make it follow the list rule.
    EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 0);
    EXPECT_EQ(world.unloadUnusedAssetsCount(), unloads + 1);
    Frames(1);
    EXPECT_EQ(world.activeSceneName(), c.scene);
    EXPECT_EQ(level.gpc->mId, c.next);
    EXPECT_TRUE(Shown(level.gpc->objectivePanel)) << "the next level opens with its briefing";
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // The briefing has stopped the clock. It is set going again so that the next pass does not
    // start frozen.
    engine::Time::SetTimeScale(1);
  }
}

// At index 15 there is no level to go on to. The exit leaves the keys alone and skips the asset
// unload that the normal way to the next level does.
TEST_F(GameplayTest, NextAfterTheLastMissionGoesStraightToTheMenu) {
  Play(15, 15);
  level.gpc->ShowVictoryPanel();
  RunFor(4.1);
  const int unloads = world.unloadUnusedAssetsCount();
  level.gpc->OnclickNext();
  Frames(1);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 1) << "no key changes";
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 15);
  EXPECT_EQ(world.unloadUnusedAssetsCount(), unloads);
}

// After a free-roam win the player roams on: NEXT reloads the free-roam scene, never a career level.
TEST_F(GameplayTest, NextAfterAFreeRoamWinGoesBackToFreeRoam) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("LevelCount", 4);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 4);
  Enter("FreeWorld");
  // The free-roam mission differs from index 4 chosen at scene start. What matters here is where
  // NEXT leads, so the count is read after the win and only compared with itself.
  level.gpc->mId = 1;  // a picked mission
  level.gpc->ShowVictoryPanel();
  RunFor(4.1);
  const int count = PlayerPrefs::GetInt("LevelCount");
  level.gpc->OnclickNext();
  Frames(1);
  EXPECT_EQ(world.activeSceneName(), "FreeWorld");
  EXPECT_EQ(PlayerPrefs::GetInt("FreeMode"), 1);
  // Leaves time for a wrong win to show. A scene without an accepted mission must not treat its
  // idle countdown as a victory.
  RunFor(2);
  EXPECT_FALSE(level.gpc->missionComplete) << "nothing is won by arriving";
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), count);
}

// The police chase is won by outlasting its countdown, so a snow scene entered without the chase
// (free mode set, no mission accepted) wins nothing at a countdown of zero.
TEST_F(GameplayTest, TheSnowSceneWithoutTheChaseAcceptedDoesNotWinLevelFour) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("LevelCount", 4);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 4);
  PlayerPrefs::SetInt("FromMenu", 0);
  Enter("SnowEnvironment");
  // Index 4 is the level that is won when its time runs out. With another index the test would
  // pass without checking anything.
  ASSERT_EQ(level.gpc->mId, 4);
  RunFor(2);
  EXPECT_FALSE(level.gpc->missionComplete);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 4);
}

TEST_F(GameplayTest, NextWithAKeyOutsideTheLevelsLoadsNothing) {
  Play(3, 3);
  GamePlayController& g = *level.gpc;
  g.ShowVictoryPanel();
  RunFor(4.1);
  // Written after the win, which had moved both keys to 4. 16 is one past the last level index, so
  // no scene belongs to it.
  PlayerPrefs::SetInt("LevelCount", 16);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 16);
  g.OnclickNext();
  Frames(1);
  EXPECT_EQ(world.activeSceneName(), "SnowEnvironment");
  // The controller's address is compared because a reload of the same scene would leave the scene
  // name unchanged.
  EXPECT_EQ(level.gpc, &g) << "the scene was not replaced";
  EXPECT_TRUE(Shown(g.popupMissionComplete));
  EXPECT_TRUE(Log::Contains("no scene for level index 16"));
}

struct SkipCase {
  const char* what;
  int lc, ppl, csl;
  // Expected LevelCount after the skip. Where a scene is loaded, it is also the index of the level
  // that starts.
  int lcAfter;
  const char* scene;  // null: no scene is loaded
};

// Runs one skip per SkipCase. The key values reach up to the last level, where the count still
// moves but no scene follows.
class SkipTest : public GameplayTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, ASkipMovesTheFrontierOnAndLoadsItsScene) {
  const SkipCase& c = GetParam();
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", c.lc);
  PlayerPrefs::SetInt("PlayingPlayedLevel", c.ppl);
  PlayerPrefs::SetInt("CurrentSelectedLevel", c.csl);
  PlayerPrefs::SetInt("FromMenu", 1);
  // Repeats the list rule to find the scene to enter: the larger of selection and replay pointer.
  const int played = c.csl > c.ppl ? c.csl : c.ppl;
  Enter(SceneFor(played));
  // Kept to see whether the scene was replaced. After a load the old controller is gone, so this
  // pointer may be used only in the branch where no scene was loaded.
  GamePlayController* before = level.gpc;
  before->ShowlosePanel();
  RunFor(4.1);
  before->SkipLevel();
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), c.lcAfter);
  EXPECT_EQ(PlayerPrefs::GetInt("SkipLevel"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 0);
  // The skip counts from the frontier, not from the level played. With frontier 10 and level 2
  // played, LevelCount becomes 11 while the replay pointer stays 2.
  EXPECT_EQ(PlayerPrefs::GetInt("PlayingPlayedLevel"), c.ppl) << "a skip leaves the replay pointer";
  Frames(1);
  if (c.scene) {
    EXPECT_EQ(world.activeSceneName(), c.scene);
    // SkipLevel is 1, so the new scene takes LevelCount and ignores the older replay pointer.
    // Without that flag, frontier 11 with pointer 2 would start level 2 again.
    EXPECT_EQ(level.gpc->mId, c.lcAfter) << "the skipped-to level starts";
    EXPECT_TRUE(Shown(level.gpc->objectivePanel));
    EXPECT_EQ(level.briefingLabel->text, "Brief " + std::to_string(c.lcAfter));
  } else {
    EXPECT_EQ(level.gpc, before) << "no scene is loaded";
    EXPECT_TRUE(Shown(before->popupMissionFailed)) << "the failed popup stays until home";
  }
}

// The names are plain letters already and can serve as test names unchanged. LastLevel raises the
// count from 15 to 16, which has no scene, so its scene is null.
INSTANTIATE_TEST_SUITE_P(Ranges, SkipTest,
                         ::testing::Values(SkipCase{"SnowToForest", 7, 7, 7, 8, "ForestEnvironment"},
                                           SkipCase{"WithinSnow", 3, 3, 3, 4, "SnowEnvironment"},
                                           SkipCase{"ReplaySkipsTheFrontier", 10, 2, 2, 11, "ForestEnvironment"},
                                           SkipCase{"ForestToDesert", 12, 12, 12, 13, "DesertEnvironment"},
                                           SkipCase{"LastLevel", 15, 15, 15, 16, nullptr}),
                         [](const ::testing::TestParamInfo<SkipCase>& param) { return std::string(param.param.what); });

TEST_F(GameplayTest, TheSkipButtonRunsTheSkipOnlyForAWatchedAdvert) {
  PlayerPrefs::SetInt("GameSession", 3);
  MakeServices();
  Play(5, 5);
  level.gpc->ShowlosePanel();
  // Lets the failed popup and the outcome advert pass first, so they do not get in the way of the
  // rewarded one.
  RunFor(8.5);

  // An advert that is not watched to its reward must leave both the frontier and the scene as they
  // are.
  ads::AdNetwork::Current().SetRewardEarned(false);
  level.gpc->SetRewardedIdSkip(1);
  RunFor(5);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 5);
  EXPECT_EQ(world.activeSceneName(), "SnowEnvironment");

  ads::AdNetwork::Current().SetRewardEarned(true);
  // Unlike the double reward, which acts on number 4 alone, the skip also runs for 7. The number
  // is just stored.
  level.gpc->SetRewardedIdSkip(7);
  EXPECT_EQ(PlayerPrefs::GetInt("RewardID"), 7);
  RunFor(5);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 6);
  // Read through level.gpc again, because the skip has loaded a new scene with a new controller.
  EXPECT_EQ(level.gpc->mId, 6);
}

TEST_F(GameplayTest, RestartReloadsTheSceneAsIfChosenFromTheList) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", 5);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 2);
  PlayerPrefs::SetInt("CurrentSelectedLevel", 4);
  Enter("SnowEnvironment");  // entered with Next: replay pointer, frozen under the briefing
  ASSERT_EQ(level.gpc->mId, 2);
  const int unloads = world.unloadUnusedAssetsCount();
  // Restart sets FromMenu to 1, so the same keys now give the larger of selection 4 and replay
  // pointer 2. The level after a restart can therefore differ from the one just left.
  level.gpc->Restart();
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 1);
  EXPECT_EQ(world.unloadUnusedAssetsCount(), unloads + 1);
  Frames(1);
  EXPECT_EQ(world.activeSceneName(), "SnowEnvironment");
  EXPECT_EQ(level.gpc->mId, 4) << "the larger of selection and replay pointer";
}

TEST_F(GameplayTest, RetryWithoutReloadGivesTheControlsBackAndTheMapAMomentLater) {
  Play(3, 3);
  GamePlayController& g = *level.gpc;
  g.ShowlosePanel();
  RunFor(4.1);
  g.OnclickPause();  // leaves the selected vehicle and chasers with braking drag
  g.popupPause->SetActive(false);
  // A high drag on both chasers makes the reset to 0.01 visible. A chaser that kept it would be
  // almost unable to follow after the retry.
  for (GameObject* o : {level.police, level.race}) o->GetComponent<engine::Rigidbody>()->drag = 30;
  engine::Time::SetTimeScale(1);
  // Given a value so that the clearing by Onclickrestart can be seen.
  g.timerText->text = "12.00";

  // This retry keeps the scene, so g stays valid and the objects must be put back one by one.
  g.Onclickrestart();
  EXPECT_FALSE(Shown(g.popupMissionFailed));
  EXPECT_TRUE(Shown(g.controllesbuttons));
  EXPECT_EQ(g.timerText->text, "");
  for (GameObject* o : {level.cars[0], level.police, level.race}) EXPECT_FLOAT_EQ(DragOf(o), 0.01f) << o->name();
  EXPECT_FALSE(Shown(g.indicatorpane));
  // The waits bracket the delay of the map: still hidden after 1.4 s, shown after 1.6 s in total.
  RunFor(1.4);
  EXPECT_FALSE(Shown(g.indicatorpane));
  RunFor(0.2);
  EXPECT_TRUE(Shown(g.indicatorpane));
}

TEST_F(GameplayTest, HomeAdvancesThePlayerStageOneStepAtMost) {
  // Stage 1 becomes 2 and 2 becomes 3, while 3 stays 3 as the highest stage.
  for (auto [stage, after] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{3, 3}}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    Play(3, 3, stage);
    // Time is frozen and the failed popup opened by hand, so that the checks show Home undoing
    // both.
    engine::Time::SetTimeScale(0);
    level.gpc->popupMissionFailed->SetActive(true);
    level.gpc->Home();
    EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), after);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(Shown(level.gpc->loadingPanel));
    EXPECT_FALSE(Shown(level.gpc->indicatorpane));
    EXPECT_FALSE(Shown(level.gpc->popupMissionFailed));
  }
}

// HOME in the tutorial always leads home: behind an interstitial when one can be had, at once when
// offline, when there is no advert manager, or when the advert cannot be shown.
TEST_F(GameplayTest, TheTutorialHomeButtonGoesHomeWithOrWithoutAnInterstitial) {
  struct Case {
    const char* what;
    bool manager, connected, loads, shows;
    // How many interstitials must be asked for, not how many are shown. A load that fails still
    // counts as one request.
    std::size_t loadsAsked;
  };
  // Offline and without a manager no advert is asked for. In the other three cases one is, and
  // whether it is shown, fails to load or cannot be shown, the button must still lead home.
  for (const Case& c : {Case{"offline", true, false, true, true, 0}, Case{"online", true, true, true, true, 1},
                        Case{"advert fails to load", true, true, false, true, 1},
                        Case{"advert cannot show", true, true, true, false, 1},
                        Case{"no advert manager", false, true, true, true, 0}}) {
    SCOPED_TRACE(c.what);
    Relaunch();
    PlayerPrefs::SetInt("GameSession", 1);
    // Without this step there is no advert manager at all, and the connected, loads and shows
    // values of that case have no effect.
    if (c.manager) {
      MakeServices(c.connected);
      ads::AdNetwork::Current().SetLoadSucceeds(c.loads);
      ads::AdNetwork::Current().SetShowSucceeds(c.shows);
    }
    PlayerPrefs::SetInt("FromMenu", 1);
    Enter("SnowEnvironment");
    const std::size_t before = InterstitialLoads();
    level.gpc->onClickHomeFTUE();
    EXPECT_TRUE(Sent("user_home_button_ftue"));
    RunFor(8);
    EXPECT_EQ(InterstitialLoads() - before, c.loadsAsked);
    // Stage 2 shows that the way home was really taken. It holds in all five cases, so a failed
    // advert cannot keep a new player in the tutorial.
    EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 2);
    EXPECT_TRUE(Shown(level.gpc->loadingPanel));
  }
}

TEST_F(GameplayTest, TheHomeButtonsOfThePopupsReportTheirEvents) {
  Play(1, 1);
  GamePlayController& g = *level.gpc;
  g.LevelCompleteHomeForEvent();
  g.LevelFailHomeForEvent();
  g.PauseHomeForEvent();
  const std::vector<std::string> events = Events();
  // Needed before the iterator arithmetic below, since end() - 3 on a shorter list would point
  // before its beginning.
  ASSERT_GE(events.size(), 3u);
  // Compares the last three events because entering the level has already sent some of its own.
  // Their order is the order of the calls above.
  EXPECT_EQ(
      std::vector<std::string>(events.end() - 3, events.end()),
      (std::vector<std::string>{"user_click_complete_home", "user_click_fail_home", "user_click_career_pause_home"}));
}

}  // namespace
}  // namespace torvane::game::gameplay_test
