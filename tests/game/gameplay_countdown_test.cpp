/*
 * Plays single missions to check what the running clock and the level controls do. Most tests set
 * a short mission time, enter the level and step frames until the clock passes zero, then read the
 * controller's state; mId falling to -1 marks a decided mission. A table gives the expected result
 * per mission, and separate tests cover the labels, a frozen clock and free world. The last two
 * tests check coin payments, the horn and the drag handler.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

// ---------------------------------------------------------------- timed outcomes

enum class Outcome { None, Win, Loss };

struct CountdownCase {
  int index;
  // Sets missionComplete before the clock runs out, to show which missions still react after a
  // win.
  bool alreadyWon;
  Outcome outcome;
};

std::string Name(const CountdownCase& c) {
  return SceneFor(c.index) + " " + std::to_string(c.index) + (c.alreadyWon ? " after a win" : "");
}

class CountdownOutcomeTest : public GameplayTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(CountdownOutcomeTest, ACountdownReachingZeroDecidesByTheTable) {
  const CountdownCase& c = GetParam();
  // Written before Play, which starts the mission with it. 0.1 s is about six frames, so the
  // twelve below pass zero with room to spare.
  missionTimes[c.index] = 0.1f;
  Play(c.index, c.index);
  GamePlayController& g = *level.gpc;
  ASSERT_EQ(g.mId, c.index);
  // A win decided by something else first: no loss may follow, but the police chase still ends.
  g.missionComplete = c.alreadyWon;
  Frames(12);

  switch (c.outcome) {
    case Outcome::None:
      EXPECT_EQ(g.mId, c.index) << "nothing decided";
      EXPECT_TRUE(g.stoptime);
      EXPECT_FLOAT_EQ(g.currentTime, 0);
      break;
    case Outcome::Win:
      EXPECT_EQ(g.mId, -1);
      EXPECT_TRUE(g.missionComplete);
      // The stored count is the mission index plus one, so winning mission 4 stores 5.
      EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), c.index + 1);
      EXPECT_TRUE(g.IsInvoking("LevelComplete"));
      break;
    case Outcome::Loss:
      EXPECT_EQ(g.mId, -1);
      // mId is already -1 here, so LevelNumber is what still tells which mission was lost.
      EXPECT_EQ(g.LevelNumber, c.index);
      EXPECT_FALSE(g.stoptime);
      EXPECT_TRUE(Shown(g.particaleLoss));
      EXPECT_TRUE(g.IsInvoking("Levelfailed"));
      EXPECT_FALSE(g.IsInvoking("LevelComplete"));
      break;
  }
  // Decided once: later frames change nothing.
  const int decided = g.mId;
  Frames(10);
  EXPECT_EQ(g.mId, decided);
}

// Mission 4 is won by its clock, even after an earlier win. Missions 2, 12 and 15 lose on time but
// stay undecided once won, and 0, 1, 5, 13 and 14 have no timed outcome.
INSTANTIATE_TEST_SUITE_P(
    Table, CountdownOutcomeTest,
    ::testing::Values(CountdownCase{2, false, Outcome::Loss}, CountdownCase{3, false, Outcome::Loss},
                      CountdownCase{6, false, Outcome::Loss}, CountdownCase{7, false, Outcome::Loss},
                      CountdownCase{2, true, Outcome::None}, CountdownCase{4, false, Outcome::Win},
                      CountdownCase{4, true, Outcome::Win}, CountdownCase{0, false, Outcome::None},
                      CountdownCase{1, false, Outcome::None}, CountdownCase{5, false, Outcome::None},
                      CountdownCase{8, false, Outcome::Loss}, CountdownCase{9, false, Outcome::Loss},
                      CountdownCase{10, false, Outcome::Loss}, CountdownCase{11, false, Outcome::Loss},
                      CountdownCase{12, false, Outcome::Loss}, CountdownCase{12, true, Outcome::None},
                      CountdownCase{13, false, Outcome::None}, CountdownCase{14, false, Outcome::None},
                      CountdownCase{15, false, Outcome::Loss}, CountdownCase{15, true, Outcome::None}),
    [](const ::testing::TestParamInfo<CountdownCase>& param) {
      std::string name = Name(param.param);
      // GoogleTest accepts only letters, digits and underscores in these names, so " 2 after a
      // win" becomes "_2_after_a_win". The cast matters because isalnum is undefined for negative
      // values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(GameplayTest, AForestCountdownIsLostInTheFrameItCrossesZero) {
  missionTimes[9] = 0.04f;  // 1/60 s frames from the scene's first: 0.023, 0.007, then -0.010
  Play(9, 9);
  GamePlayController& g = *level.gpc;
  EXPECT_EQ(g.UIText->text, "0.02");
  Frames(1);
  EXPECT_EQ(g.UIText->text, "0.01");
  EXPECT_EQ(g.mId, 9);
  Frames(1);
  EXPECT_EQ(g.mId, -1);
  EXPECT_EQ(g.UIText->text, "-0.01") << "the crossing frame shows its own value";
  EXPECT_EQ(g.timerText->text, "") << "the loss empties the timer";
  Frames(5);
  EXPECT_EQ(g.UIText->text, "-0.01") << "the labels are not updated again";
}

TEST_F(GameplayTest, TheCountdownShowsTwoDecimalsAndStandsStillWhileFrozen) {
  missionTimes[1] = 90;
  Play(1, 1);
  GamePlayController& g = *level.gpc;
  // The scene's first frame already counts.
  ASSERT_NEAR(g.currentTime, 90 - kFrame, 1e-4);
  EXPECT_EQ(g.timerText->text, "89.98");
  EXPECT_EQ(g.UIText->text, "89.98");
  // A time scale of 0 makes the scaled frame time zero, so frames still run but the clock does not
  // move. The scale is global and is set back to 1 below.
  engine::Time::SetTimeScale(0);
  const float frozen = g.currentTime;
  Frames(60);
  EXPECT_FLOAT_EQ(g.currentTime, frozen);
  engine::Time::SetTimeScale(1);
  Frames(1);
  EXPECT_LT(g.currentTime, frozen);
}

TEST_F(GameplayTest, ASnowCountdownWithoutARuleStopsAtZeroWithTheLabelFrozen) {
  // The first frame leaves about 0.013 s and the next one crosses zero. Here the clock is held at
  // 0 and the label keeps its last text, while the forest clock shows the negative value.
  missionTimes[5] = 0.03f;
  Play(5, 5);
  GamePlayController& g = *level.gpc;
  Frames(2);
  const std::string last = g.timerText->text;
  Frames(20);
  EXPECT_FLOAT_EQ(g.currentTime, 0);
  EXPECT_EQ(g.timerText->text, last);
  EXPECT_EQ(g.mId, 5);
  EXPECT_FALSE(g.missionComplete);
}

TEST_F(GameplayTest, InFreeWorldACountdownDecidesNothing) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  Enter("FreeWorld");
  GamePlayController& g = *level.gpc;
  // In a level, mission 2 is lost when its time runs out, so an unchanged mId shows that the rule
  // is off here.
  g.mId = 2;  // a picked mission's data, as the pick-up copies it
  g.currentTime = 0.05f;
  g.stoptime = true;
  Frames(10);
  EXPECT_EQ(g.mId, 2);
  EXPECT_FLOAT_EQ(g.currentTime, 0);
}

// ---------------------------------------------------------------- coins and HUD

TEST_F(GameplayTest, PaymentsAddToTheRunWideBalanceAndTheCoinLabelFollowsTheStore) {
  PlayerPrefs::SetInt("CoinBalance", 200);
  Play(1, 1);
  GamePlayController& g = *level.gpc;
  EXPECT_EQ(g.coinText->text, "") << "the balance is shown 0.3 s after start";
  RunFor(0.3);
  EXPECT_EQ(g.coinText->text, "200");
  // The first display waits 0.3 s, but a payment updates the label at once.
  g.AddCoinsGamePlay(20);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 220);
  EXPECT_EQ(g.coinText->text, "220");
  g.AddCoinsGamePlay(20);
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 240) << "each payment adds to the whole balance";
}

TEST_F(GameplayTest, TheHornPlaysWhileHeldAndTheDragHandlerDefusesTheBombAndBrakes) {
  Play(10, 10);
  GamePlayController& g = *level.gpc;
  g.Horn(true);
  EXPECT_TRUE(g.hornSource->isPlaying());
  // A repeated press while the horn sounds must leave it playing.
  g.Horn(true);
  EXPECT_TRUE(g.hornSource->isPlaying());
  g.Horn(false);
  EXPECT_FALSE(g.hornSource->isPlaying());

  ASSERT_TRUE(g.BombActive);
  // Set by hand so that the handler has something to clear.
  g.BombBlast = true;
  GameObject* car = g.opencar.get();
  // Read before the call, because a single step only moves the drag toward its target and the test
  // can check no more than the direction.
  const float before = DragOf(car);
  g.DragOn();
  EXPECT_FALSE(g.BombActive);
  EXPECT_FALSE(g.BombBlast);
  EXPECT_GT(DragOf(car), before) << "one braking step toward the vehicle's target drag";
}

}  // namespace
}  // namespace torvane::game::gameplay_test
