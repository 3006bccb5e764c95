// The level list: the clickable range and the highlight for each stored "LevelCount" (within the
// sixteen buttons whatever it holds), the hand-over keys of a choice, the objective panel, and
// the scene the menu's loading screen opens for the choice.
#include "tests/game/menu_fixture.h"

#include <optional>

namespace torvane::game::menu_test {
namespace {

class LevelSelectionTest : public MenuTest {
 protected:
  /// The menu with the level list opened, as the career button opens it.
  void OpenList(int stage, std::optional<int> levelCount) {
    Established(stage, 0);
    // An empty optional leaves the key absent, which is a different case from a stored 0. The
    // count has to be stored before the menu is entered, because the list reads it once per visit.
    if (levelCount) PlayerPrefs::SetInt("LevelCount", *levelCount);
    Enter();
    menu.mc->levelselectionpanel->SetActive(true);
    // One frame lets the list, just woken by its panel, finish setting up before a test reads the
    // buttons.
    Frames(1);
  }
  // A level counts as highlighted when its button's Animator is enabled. Returns -1 when none is,
  // and fails the test when several are.
  int Highlighted() const {
    int found = -1;
    for (int i = 0; i < kLevels; ++i)
      if (menu.levelButtons[static_cast<std::size_t>(i)]->GetComponent<engine::Animator>()->enabled()) {
        EXPECT_EQ(found, -1) << "more than one highlight";
        found = i;
      }
    return found;
  }
  /// How many buttons are clickable; they must be the first ones.
  int ClickableCount() const {
    int n = 0;
    for (const engine::Button* b : menu.levelButtons) n += b->interactable ? 1 : 0;
    // Compares each button with the count, so gaps fail as well: with n = 5, buttons 0 to 4 must
    // be clickable and 5 to 15 must not.
    for (int i = 0; i < kLevels; ++i)
      EXPECT_EQ(menu.levelButtons[static_cast<std::size_t>(i)]->interactable, i < n) << "level " << i;
    return n;
  }
};

struct RangeCase {
  std::optional<int> levelCount;
  int clickable;
  int highlighted;
};

class LevelRangeTest : public LevelSelectionTest, public ::testing::WithParamInterface<RangeCase> {};

// A stored count of n makes levels 0 to n clickable and highlights n. For n = 4 that is five
// buttons with the highlight on index 4.
TEST_P(LevelRangeTest, LevelsUpToTheNextUnplayedAreClickableAndItIsHighlighted) {
  const RangeCase c = GetParam();
  OpenList(3, c.levelCount);
  EXPECT_EQ(LevelSelectionManager::Instance.get(), menu.levels);
  EXPECT_EQ(ClickableCount(), c.clickable);
  EXPECT_EQ(Highlighted(), c.highlighted);
}

// A missing key and -3 both behave like 0. At 15 the last button is highlighted; from 16 on all
// sixteen stay clickable, but no button has that index, so nothing is highlighted.
INSTANTIATE_TEST_SUITE_P(StoredLevelCount, LevelRangeTest,
                         ::testing::Values(RangeCase{std::nullopt, 1, 0}, RangeCase{4, 5, 4}, RangeCase{15, 16, 15},
                                           // A skip from the last level, and values no writer makes.
                                           RangeCase{16, 16, -1}, RangeCase{40, 16, -1}, RangeCase{-3, 1, 0}));

TEST_F(LevelSelectionTest, TheListReadsTheProgressOncePerMenuVisit) {
  OpenList(3, 2);
  // The stored count changes after the list has read 2. Closing and reopening the panel must still
  // give 2 + 1 = 3 clickable levels, not 7.
  PlayerPrefs::SetInt("LevelCount", 6);
  menu.mc->levelselectionpanel->SetActive(false);
  menu.mc->levelselectionpanel->SetActive(true);
  Frames(1);
  EXPECT_EQ(menu.levels->_totalCompletedLevel, 2);
  EXPECT_EQ(ClickableCount(), 3);
}

// With a count of 4, level 2 has been played and level 4 is the next unplayed one. Choosing 2
// moves "PlayingPlayedLevel" to 2; choosing 4 changes "CurrentSelectedLevel" alone.
TEST_F(LevelSelectionTest, AReplayedLevelMovesThePlayingPointerAndTheNextUnplayedDoesNot) {
  OpenList(3, 4);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 4);
  // Starts at 1 so that the reset is visible. The later read uses -1 as its default to tell a
  // stored 0 from a missing key.
  PlayerPrefs::SetInt("SkipLevel", 1);
  menu.levels->onClickLevel(2);
  EXPECT_EQ(menu.levels->_currentSelectedLevel, 2);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSelectedLevel"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayingPlayedLevel"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("FromMenu"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("SkipLevel", -1), 0);
  EXPECT_EQ(menu.effects->clip, "click");

  // A value that neither choice writes, so the next check can tell that the pointer was left
  // untouched.
  PlayerPrefs::SetInt("PlayingPlayedLevel", 3);
  menu.levels->onClickLevel(4);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentSelectedLevel"), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayingPlayedLevel"), 3);
}

// At stage 3 a choice opens the objective panel, and its next button leads on to the loading
// panel. At stage 1 the choice goes straight to loading.
TEST_F(LevelSelectionTest, ChoosingShowsTheBriefingExceptForANewPlayer) {
  OpenList(3, 5);
  menu.levels->onClickLevel(3);
  EXPECT_TRUE(Shown(menu.mc->objectivePanel));
  EXPECT_FALSE(Shown(menu.mc->loadingPanel));
  EXPECT_TRUE(menu.objective->missionRender[3]->activeSelf());
  EXPECT_EQ(TextOf(menu.objective->missionTxt), "Briefing 3");

  menu.objective->onclickNextButton();
  EXPECT_FALSE(Shown(menu.mc->objectivePanel));
  EXPECT_TRUE(Shown(menu.mc->loadingPanel));

  OpenList(1, std::nullopt);
  menu.levels->onClickLevel(0);
  EXPECT_FALSE(Shown(menu.mc->objectivePanel));
  EXPECT_TRUE(Shown(menu.mc->loadingPanel));
}

TEST_F(LevelSelectionTest, TheObjectivePanelLeavesEarlierPreviewsOnShow) {
  OpenList(3, 8);
  menu.levels->onClickLevel(1);
  // Closed by hand so that the second choice opens it anew. The text is replaced by the new
  // briefing, while the preview of level 1 stays active beside that of level 6.
  menu.mc->objectivePanel->SetActive(false);
  menu.levels->onClickLevel(6);
  EXPECT_TRUE(menu.objective->missionRender[1]->activeSelf());
  EXPECT_TRUE(menu.objective->missionRender[6]->activeSelf());
  EXPECT_EQ(TextOf(menu.objective->missionTxt), "Briefing 6");
}

struct SceneCase {
  int level;
  const char* scene;  // null: nothing is loaded
};

class MenuLoadingSceneTest : public LevelSelectionTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(MenuLoadingSceneTest, TheFullBarOpensTheSceneOfTheChosenLevel) {
  const SceneCase c = GetParam();
  OpenList(3, 15);
  RunWide::currentmode = 0;
  // Written directly instead of through onClickLevel, so the loading screen can also be given
  // indexes that have no button.
  menu.levels->_currentSelectedLevel = c.level;
  menu.mc->loadingPanel->SetActive(true);
  RunFor(4.1);
  // With a null scene the menu has to stay the active scene even after the bar is full.
  EXPECT_EQ(world.activeSceneName(), c.scene ? c.scene : "MainMenu");
}

// The cases sit on the edges of the ranges: 0 to 7 open the snow scene, 8 to 12 the forest and 13
// to 15 the desert. One step outside at either end loads nothing.
INSTANTIATE_TEST_SUITE_P(Levels, MenuLoadingSceneTest,
                         ::testing::Values(SceneCase{0, "SnowEnvironment"}, SceneCase{7, "SnowEnvironment"},
                                           SceneCase{8, "ForestEnvironment"}, SceneCase{12, "ForestEnvironment"},
                                           SceneCase{13, "DesertEnvironment"}, SceneCase{15, "DesertEnvironment"},
                                           SceneCase{16, nullptr}, SceneCase{-1, nullptr}));

// Follows the whole path from the level button through the briefing to the scene. The checks at
// 3.9 s and 4.1 s enclose the 4 s the loading bar takes.
TEST_F(LevelSelectionTest, ACareerLevelLoadsAfterAFewSecondsAndIsLogged) {
  OpenList(3, 9);
  menu.levels->onClickLevel(8);
  menu.objective->onclickNextButton();
  RunFor(3.9);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  RunFor(0.2);
  EXPECT_EQ(world.activeSceneName(), "ForestEnvironment");
  EXPECT_TRUE(engine::Log::Contains("FOREST 8"));
}

}  // namespace
}  // namespace torvane::game::menu_test
