// The menu start-up by player stage, first-run coins, audio and control settings, navigation
// between the panels and the menu's rewarded-advert grants.
#include "tests/game/menu_fixture.h"

#include "engine/app/application.h"
#include "engine/ui/text.h"
#include "game/services/links.h"
#include "game/services/global_value.h"
#include "game/services/store_links.h"

#include "game/rewards/daily_reward_calendar.h"
#include "platform/vehicles/mobile_control.h"

namespace torvane::game::menu_test {
namespace {

// Starts the main menu from stored player data and checks which panels, labels, sounds and stored
// values result. Most tests prepare a stage and coin balance with Established, add single
// PlayerPrefs keys, call Enter to run the start-up, then press handlers on menu.mc and read the
// outcome. Keys that steer the start-up must be written before Enter, and a second Enter replays
// it on the data kept so far. Stages, control schemes and reward numbers are table-driven, one row
// per parameter.
struct StageCase {
  int stage;
  bool home, homeFtue, achievement, daily;
};

// Runs one start-up per row of the stage table below.
class MenuStartUpTest : public MenuTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(MenuStartUpTest, ShowsThePanelsOfThePlayersStage) {
  const StageCase c = GetParam();
  Established(c.stage, 500);
  Enter();
  EXPECT_EQ(Shown(menu.mc->homePanel), c.home);
  EXPECT_EQ(Shown(menu.mc->homePanelFTUE), c.homeFtue);
  EXPECT_EQ(Shown(menu.mc->acheivementPanel), c.achievement);
  // The achievement panel keeps the daily reward closed while it is up.
  EXPECT_EQ(Shown(menu.mc->dailyrewardPanel), c.daily);
  EXPECT_FALSE(Shown(menu.mc->levelselectionpanel));
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(PlayerPrefs::GetInt("SkipLevel", -1), 0);
  EXPECT_TRUE(Sent("user_home_screen"));
}

// Stage 1 swaps the normal home panel for the FTUE one. Stage 2 shows the achievement panel and so
// holds the daily reward back. Stage 3 has the normal home panel with the daily reward.
INSTANTIATE_TEST_SUITE_P(Stages, MenuStartUpTest,
                         ::testing::Values(StageCase{1, false, true, false, true}, StageCase{2, true, false, true, false},
                                           StageCase{3, true, false, false, true}));

// The grant is tied to the IsFirstTime flag and not to the balance, so a player who has spent
// everything is not paid again.
TEST_F(MenuTest, TheVeryFirstStartGives200CoinsOnceEvenWhenTheBalanceLaterReadsZero) {
  PlayerPrefs::SetInt("GameSession", 1);
  Enter();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 200);
  EXPECT_EQ(PlayerPrefs::GetInt("IsFirstTime"), 1);
  EXPECT_EQ(menu.mc->coinBalance(), 200);
  EXPECT_EQ(TextOf(menu.mc->coinTextHome), "200");

  // The flag from the first start stays stored; only the balance is emptied before the menu starts
  // again.
  PlayerPrefs::SetInt("CoinBalance", 0);
  Enter();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 0);
  EXPECT_EQ(TextOf(menu.mc->coinTextHome), "0");
}

// A stored 1 means the panel is still due. Stage 2 leaves it at 1, stage 3 shows the panel and
// stores 0, and the next start in the same stage finds nothing due.
TEST_F(MenuTest, TheRatingPanelShowsOnceAndOnlyInTheThirdStage) {
  PlayerPrefs::SetInt("inGamerating", 1);
  Established(2, 0);
  Enter();
  EXPECT_FALSE(Shown(menu.mc->inGameRating));
  EXPECT_EQ(PlayerPrefs::GetInt("inGamerating"), 1);

  PlayerPrefs::SetInt("GameSession", 3);
  Enter();
  EXPECT_TRUE(Shown(menu.mc->inGameRating));
  EXPECT_EQ(PlayerPrefs::GetInt("inGamerating", -1), 0);
  Enter();
  EXPECT_FALSE(Shown(menu.mc->inGameRating));
}

// The second stage opens at the second launch, finished tutorial or not: the welcome claims the
// finished mission only when a level was reached.
TEST_F(MenuTest, TheSecondStageWelcomeClaimsAFinishedMissionOnlyWhenOneWas) {
  for (const int reached : {0, 1}) {
    SCOPED_TRACE(reached);
    Established(2, 0);
    PlayerPrefs::SetInt("LevelCount", reached);
    Enter();
    GameObject* panel = menu.mc->acheivementPanel.get();
    ASSERT_NE(panel, nullptr);
    // Switched off while the window is built, so that switching it on again lets the panel find
    // and fill the new texts.
    panel->SetActive(false);
    GameObject* window = GameObject::Create("Window");
    window->transform().SetParent(&panel->transform());
    // The texts are looked up by these names under Window, so the names and the nesting are part
    // of the setup.
    for (const char* name : {"Title", "Message"}) {
      GameObject* o = GameObject::Create(name);
      o->transform().SetParent(&window->transform());
      o->AddComponent<engine::Text>();
    }
    panel->SetActive(true);
    const std::string title = window->transform().Find("Title")->gameObject().GetComponent<engine::Text>()->text;
    const std::string message = window->transform().Find("Message")->gameObject().GetComponent<engine::Text>()->text;
    EXPECT_NE(message.find("garage and every mode are open"), std::string::npos) << message;
    // Compares two conditions, so it fails both when the claim is missing after a reached level
    // and when it appears without one.
    EXPECT_EQ(message.find("finished") != std::string::npos, reached == 1) << message;
    EXPECT_EQ(title == "WELL DONE!", reached == 1) << title;
  }
}

// RATE opens the game's store page of the platform it runs on, or the shared link when one is set.
TEST_F(MenuTest, RateOpensTheStorePageOfTheRunningPlatform) {
  Established(3, 0);
  Enter();
  struct Case {
    engine::RuntimePlatform platform;
    std::string shared, opened;
  };
  // An empty shared link leaves the choice to the platform, and the editor gets the Android page.
  // The last row runs on Android with a link set, and the link wins.
  for (const Case& c : {Case{engine::RuntimePlatform::Android, "", AndroidStorePage()},
                        Case{engine::RuntimePlatform::IPhonePlayer, "", std::string(links::kIosStorePage)},
                        Case{engine::RuntimePlatform::Editor, "", AndroidStorePage()},
                        Case{engine::RuntimePlatform::Android, "https://torvane.example/rate", "https://torvane.example/rate"}}) {
    // Empties the list of opened addresses; without it the second case would find two entries
    // instead of one.
    engine::Application::Reset();
    engine::Application::SetPlatform(c.platform);
    GlobalValue::RateUsLink = c.shared;
    menu.mc->OpenRateUs();
    // Stops the test here on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(engine::Application::openedUrls().size(), 1u) << c.opened;
    EXPECT_EQ(engine::Application::openedUrls()[0], c.opened);
    // Two empty strings would compare equal above, so the expected page itself is checked too.
    EXPECT_FALSE(c.opened.empty());
  }
}

TEST_F(MenuTest, WithoutStoredSettingsMusicAndEffectsAreOnAndNoSchemeIsMarked) {
  // Set before the menu starts so that the last check can show the start-up leaves the mode alone
  // when no scheme is stored.
  platform::MobileControl::SetMode(platform::MobileControlMode::Gyroscope);
  Established(3, 0);
  Enter();
  EXPECT_TRUE(menu.music->enabled());
  EXPECT_TRUE(menu.effects->enabled());
  EXPECT_EQ(menu.mc->adSound.get(), menu.effects);
  EXPECT_FALSE(Shown(menu.mc->steeringSelected));
  EXPECT_FALSE(Shown(menu.mc->UIButtonSelected));
  EXPECT_FALSE(Shown(menu.mc->TiltSelected));
  EXPECT_EQ(platform::MobileControl::mode(), platform::MobileControlMode::Gyroscope);
}

TEST_F(MenuTest, StoredAudioOffSwapsTheTogglesAndTheHandlersStoreTheirValue) {
  Established(3, 0);
  // The stored values are inverted: 1 means off and 0 means on, for music and effects alike.
  PlayerPrefs::SetInt("Music", 1);
  PlayerPrefs::SetInt("Sound", 1);
  Enter();
  EXPECT_FALSE(menu.music->enabled());
  EXPECT_FALSE(menu.effects->enabled());
  EXPECT_TRUE(Shown(menu.mc->musicoffbtn));
  EXPECT_FALSE(Shown(menu.mc->musiconbtn));
  EXPECT_TRUE(Shown(menu.mc->soundoffbtn));
  EXPECT_FALSE(Shown(menu.mc->soundonbtn));

  // The handlers are named after the state being left: the Off handlers switch sound on and store
  // 0, and the On handler switches music off and stores 1.
  menu.mc->onclickMusicOff();
  menu.mc->onclickSoundOff();
  EXPECT_TRUE(menu.music->enabled());
  EXPECT_TRUE(menu.effects->enabled());
  EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 0);
  menu.mc->oncllickMusicOn();
  EXPECT_FALSE(menu.music->enabled());
  EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
}

// Ties one stored Controls number to the mode and the mark it must produce.
struct SchemeCase {
  int stored;
  platform::MobileControlMode mode;
  int mark;  // 0 steering, 1 buttons, 2 tilt, -1 none
};

class MenuControlsTest : public MenuTest, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(MenuControlsTest, TheStoredSchemeSetsTheModeAndExactlyItsMark) {
  const SchemeCase c = GetParam();
  // Gives every row a known starting mode. Row 2 expects this same mode, so only its mark shows
  // that the scheme was applied.
  platform::MobileControl::SetMode(platform::MobileControlMode::TouchScreen);
  Established(3, 0);
  PlayerPrefs::SetInt("Controls", c.stored);
  Enter();
  EXPECT_EQ(platform::MobileControl::mode(), c.mode);
  EXPECT_EQ(Shown(menu.mc->steeringSelected), c.mark == 0);
  EXPECT_EQ(Shown(menu.mc->UIButtonSelected), c.mark == 1);
  EXPECT_EQ(Shown(menu.mc->TiltSelected), c.mark == 2);
}

// 7 is no known scheme: the mode stays at TouchScreen as set before the start, and no mark is
// shown.
INSTANTIATE_TEST_SUITE_P(
    Schemes, MenuControlsTest,
    ::testing::Values(SchemeCase{1, platform::MobileControlMode::SteeringWheel, 0},
                      SchemeCase{2, platform::MobileControlMode::TouchScreen, 1},
                      SchemeCase{3, platform::MobileControlMode::Gyroscope, 2},
                      SchemeCase{7, platform::MobileControlMode::TouchScreen, -1}));

TEST_F(MenuTest, ASchemeButtonStoresItsValueAndMovesTheMark) {
  Established(3, 0);
  Enter();
  menu.mc->Tilt();
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 3);
  EXPECT_TRUE(Shown(menu.mc->TiltSelected));
  // The second press has to clear the Tilt mark as well as set its own, since only one scheme can
  // be marked.
  menu.mc->steering();
  EXPECT_EQ(PlayerPrefs::GetInt("Controls"), 1);
  EXPECT_TRUE(Shown(menu.mc->steeringSelected));
  EXPECT_FALSE(Shown(menu.mc->TiltSelected));
  EXPECT_EQ(platform::MobileControl::mode(), platform::MobileControlMode::SteeringWheel);
}

// The first stage skips the garage: Play only hides home and moves flowCounter to 1, and Select
// then leads to the FTUE version of mode selection.
TEST_F(MenuTest, InTheFirstStagePlayHidesHomeButOpensNeitherTheGarageNorTheVehiclePanel) {
  PlayerPrefs::SetInt("GameSession", 1);
  Enter();
  menu.mc->OnclickPlayButton();
  EXPECT_EQ(menu.mc->flowCounter, 1);
  EXPECT_FALSE(Shown(menu.mc->homePanel));
  EXPECT_FALSE(menu.mc->isInGarage);
  EXPECT_FALSE(Shown(menu.mc->carSelectoionPanel));

  menu.mc->OnclickSelectBtn();
  EXPECT_TRUE(Shown(menu.mc->modeSelectionPanelFTUE));
  EXPECT_FALSE(Shown(menu.mc->modeSelectionPanel));
}

// Checks the volume on both sides of the three-second limit: still 0.2 after 2.9 s, and back at
// 0.4 after 3.1 s in total.
TEST_F(MenuTest, PlayDucksTheMusicForThreeSecondsAndOpensTheGarage) {
  Established(3, 0);
  Enter();
  menu.mc->OnclickPlayButton();
  EXPECT_TRUE(menu.mc->isInGarage);
  EXPECT_TRUE(Shown(menu.mc->carSelectoionPanel));
  EXPECT_FLOAT_EQ(menu.music->volume(), 0.2f);
  RunFor(2.9);
  EXPECT_FLOAT_EQ(menu.music->volume(), 0.2f);
  RunFor(0.2);
  EXPECT_FLOAT_EQ(menu.music->volume(), 0.4f);
}

// The same Select button has two results, depending on how the garage was entered. Both routes run
// in one menu without a new start, so the garage route must not linger once Play is pressed.
TEST_F(MenuTest, SelectAfterTheGarageButtonReturnsHomeAndAfterPlayOpensModeSelection) {
  Established(3, 0);
  Enter();
  menu.mc->onclickGarageButton();
  menu.mc->InGarage();
  // Stands for the car on display; Select is what writes it to SelectedCar.
  RunWide::currentCarIndex = 12;
  menu.mc->OnclickSelectBtn();
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedCar"), 12);
  EXPECT_TRUE(Shown(menu.mc->homePanel));
  EXPECT_FALSE(Shown(menu.mc->modeSelectionPanel));
  // The car display stays up on the way home but is hidden once mode selection opens.
  EXPECT_TRUE(Shown(menu.mc->carRotater));
  EXPECT_TRUE(Sent("user_click_garge_button"));

  menu.mc->OnclickPlayButton();
  menu.mc->OnclickSelectBtn();
  EXPECT_TRUE(Shown(menu.mc->modeSelectionPanel));
  EXPECT_FALSE(Shown(menu.mc->carSelectoionPanel));
  EXPECT_FALSE(Shown(menu.mc->carRotater));
}

TEST_F(MenuTest, FreeModeOpensTheLoadingPanelAndTheScreenLoadsTheFreeWorld) {
  Established(3, 0);
  Enter();
  // Opened by hand, because the check that the choice closes it would otherwise pass on a panel
  // that was never open.
  menu.mc->modeSelectionPanel->SetActive(true);
  menu.mc->onclickModeSelection(1);
  EXPECT_EQ(PlayerPrefs::GetInt("FreeMode"), 1);
  EXPECT_EQ(RunWide::currentmode.value(), 1);
  EXPECT_FALSE(Shown(menu.mc->modeSelectionPanel));
  EXPECT_TRUE(Shown(menu.mc->loadingPanel));
  EXPECT_TRUE(Sent("user_click_freemode"));
  // The loading panel changes the scene by itself as time passes, so its wait must end within
  // these 4.1 s.
  RunFor(4.1);
  EXPECT_EQ(world.activeSceneName(), "FreeWorld");
}

TEST_F(MenuTest, CareerModeStoresZeroAndLeavesTheLevelListToTheButton) {
  Established(3, 0);
  Enter();
  menu.mc->onclickModeSelection(0);
  // Career mode is stored as 0, so the fallback of -1 is needed to prove that the key was written.
  EXPECT_EQ(PlayerPrefs::GetInt("FreeMode", -1), 0);
  EXPECT_FALSE(Shown(menu.mc->loadingPanel));
  EXPECT_TRUE(Sent("user_click_careermode"));
}

// Only Desert is stored as unlocked, so one lock must show and the other not. Unlocking Forest
// then stores its flag and removes the lock without a new start.
TEST_F(MenuTest, EnvironmentLocksFollowTheStoredFlags) {
  Established(3, 0);
  PlayerPrefs::SetInt("UnlockedDesert", 1);
  Enter();
  EXPECT_TRUE(Shown(menu.mc->lockedPanelForest));
  EXPECT_FALSE(Shown(menu.mc->lockedPanelDesert));
  menu.mc->UnlockForest();
  EXPECT_EQ(PlayerPrefs::GetInt("UnlockedForest"), 1);
  EXPECT_FALSE(Shown(menu.mc->lockedPanelForest));
}

// One reward number with everything it may change: the coins added, the popup shown, whether the
// not-enough-coins panel closes, and the flag stored.
struct GrantCase {
  int rewardId;
  int coins;
  // A pointer to member, so the table can name a panel before any controller exists; null means
  // that no popup is expected.
  MainMenuController::ObjectRef MainMenuController::*popup;
  bool closesNotEnough;
  const char* unlockKey;
};

class MenuGrantTest : public MenuTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(MenuGrantTest, TheGrantOfTheStoredRewardNumber) {
  const GrantCase c = GetParam();
  Established(3, 300);
  Enter();
  // Opened first so that a row can tell a grant that closes the panel from one that leaves it
  // open.
  menu.mc->insufficiantPanel->SetActive(true);
  PlayerPrefs::SetInt("RewardID", c.rewardId);
  menu.mc->GiveReward();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 300 + c.coins);
  // The label must follow the stored balance at once; no frame runs after the grant.
  EXPECT_EQ(TextOf(menu.mc->coinTextHome), std::to_string(300 + c.coins));
  if (c.popup) {
    EXPECT_TRUE(Shown(menu.mc->*c.popup));
  }
  EXPECT_EQ(Shown(menu.mc->insufficiantPanel), !c.closesNotEnough);
  if (c.unlockKey) {
    EXPECT_EQ(PlayerPrefs::GetInt(c.unlockKey), 1);
  }
}

using M = MainMenuController;
// Number 3 takes 300 coins to 800 and closes the panel, while 1 and 2 pay but leave it open.
// Numbers 6 and 7 pay nothing and store an unlock flag. Numbers 4 and 5 change nothing that is
// checked here.
INSTANTIATE_TEST_SUITE_P(RewardNumbers, MenuGrantTest,
                         ::testing::Values(GrantCase{1, 1000, &M::Rewardpanelpopup, false, nullptr},
                                           GrantCase{2, 200, &M::Rewardpanelpopup200, false, nullptr},
                                           GrantCase{3, 500, &M::Rewardpanelpopup500, true, nullptr},
                                           GrantCase{6, 0, &M::newModeUnlocked, true, "UnlockedForest"},
                                           GrantCase{7, 0, &M::newModeUnlocked, true, "UnlockedDesert"},
                                           GrantCase{4, 0, nullptr, false, nullptr},
                                           GrantCase{5, 0, nullptr, false, nullptr}));

// The amount comes from the calendar's last claim. With no calendar the popup still shows, a
// message is logged and the balance stays at 300.
TEST_F(MenuTest, RewardEightPaysTheDailyRewardJustClaimedOnceMore) {
  Established(3, 300);
  Enter();
  PlayerPrefs::SetInt("RewardID", 8);
  menu.mc->GiveReward();
  EXPECT_TRUE(engine::Log::Contains("no daily-reward calendar"));
  EXPECT_TRUE(Shown(menu.mc->DoubleYourDailyrewardpopup));
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 300);

  GameObject* holder = GameObject::Create("Calendar");
  // The holder stays inactive and the instance is assigned by hand, so the test needs nothing from
  // the calendar but its last amount.
  holder->SetActive(false);
  auto* calendar = holder->AddComponent<DailyRewardCalendar>();
  DailyRewardCalendar::instance = calendar;
  calendar->lastClaimAmount = 150;
  // RewardID still holds 8 from the first grant, so this call pays 300 + 150 = 450.
  menu.mc->GiveReward();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 450);
  EXPECT_EQ(TextOf(menu.mc->coinTextHome), "450");
}

// The grant table only skips the popup check for number 4; here each of the five popups is checked
// to be closed.
TEST_F(MenuTest, OtherRewardNumbersShowNoPopup) {
  Established(3, 300);
  Enter();
  PlayerPrefs::SetInt("RewardID", 4);
  menu.mc->GiveReward();
  for (auto popup : {&M::Rewardpanelpopup, &M::Rewardpanelpopup200, &M::Rewardpanelpopup500, &M::newModeUnlocked,
                     &M::DoubleYourDailyrewardpopup})
    EXPECT_FALSE(Shown(menu.mc->*popup));
}

TEST_F(MenuTest, TheAdvertNotAvailablePopupAndTheSoundHandlers) {
  Established(3, 0);
  Enter();
  menu.mc->PopEnabler();
  EXPECT_TRUE(Shown(menu.mc->adnotavaialbelpopup));
  // Both handlers play through the effects source, so the clip left on it tells which one ran
  // last.
  menu.mc->RewardClaimSound();
  EXPECT_EQ(menu.effects->clip, "claim");
  menu.mc->onNotEnoughCoin();
  EXPECT_EQ(menu.effects->clip, "no-coins");
}

}  // namespace
}  // namespace torvane::game::menu_test
