// Stored values outside their ranges (a corrupt store, "LevelCount" 16 after a skip at the last
// level) must never index past a list: the level goes on without the missing entry and says why.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;

/// Everything a player can do in a running level, so that a bad index anywhere shows up.
void PlayThrough(GamePlayController& g) {
  // Asserts nothing itself: a bad index would surface inside one of these calls. Pause and
  // settings come first, the losing and winning panels last, so the end of the level is reached
  // from one that has already run.
  g.OnclickPause();
  g.OnclickResume();
  g.Setting();
  g.Apply();
  g.OnclickOk();
  g.SetPositions();
  g.AcceptMission();
  g.ShowlosePanel();
  g.Onclickrestart();
  g.ShowVictoryPanel();
  g.DeclineMission();
}

// 14 and -1 are the nearest misses around slots 0 to 13, and 99 lies far outside. All three must
// fall back to the same vehicle instead of leaving none.
TEST_F(GameplayTest, AnUnknownSelectedVehicleDrivesSlotZero) {
  for (int stored : {99, 14, -1}) {
    SCOPED_TRACE("SelectedCar " + std::to_string(stored));
    Log::Clear();
    PlayerPrefs::SetInt("SelectedCar", stored);
    Play(3, 3);
    GamePlayController& g = *level.gpc;
    EXPECT_EQ(g.opencar.get(), level.cars[0]);
    EXPECT_TRUE(Log::Contains("SelectedCar " + std::to_string(stored) + " is no garage slot"));
    g.OnclickPause();
    EXPECT_FLOAT_EQ(DragOf(level.cars[0]), 30) << "the pause brakes slot 0";
    EXPECT_FALSE(level.cars[0]->activeSelf());
    g.OnclickResume();
    PlayThrough(g);
    RunFor(4.5);
  }
}

TEST_F(GameplayTest, TheLevelAfterASkipAtTheLastLevelStartsNoMission) {
  // A skip at 15 stores 16 with "SkipLevel" 1; the next level start reads it.
  PlayerPrefs::SetInt("GameSession", 3);
  // 16 is the first index past levels 0 to 15. PlayingPlayedLevel holds a different number, 15, so
  // mId coming out as 16 shows that the start after a skip follows LevelCount.
  PlayerPrefs::SetInt("LevelCount", 16);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 15);
  PlayerPrefs::SetInt("SkipLevel", 1);
  PlayerPrefs::SetInt("FromMenu", 0);
  PlayerPrefs::SetInt("CoinBalance", 100);
  Enter("DesertEnvironment");
  GamePlayController& g = *level.gpc;
  EXPECT_EQ(g.mId, 16);
  EXPECT_TRUE(Log::Contains("AllMissions has no mission for level index 16"));
  EXPECT_TRUE(Log::Contains("snowPositions has no start point for level index 16"));
  EXPECT_TRUE(Log::Contains("no briefing for level index 16"));
  for (GameObject* m : level.missions) EXPECT_FALSE(m->activeSelf());
  EXPECT_EQ(g.MissionCoin, 0);
  EXPECT_EQ(level.briefingLabel->text, "") << "the briefing label is left alone";

  g.onclickCloseObjective();
  Frames(1);
  // Read again after the frame, in case closing the objective brought in a newly built scene; g
  // would then refer to a destroyed controller.
  GamePlayController& again = *level.gpc;
  PlayThrough(again);
  RunFor(4.5);
  // PlayThrough has shown the victory panel, yet without a mission both the level counter and the
  // 100 coins must stay as stored.
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 16) << "no progress past the last level";
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 100);
  again.SkipLevel();
  Frames(1);
  EXPECT_EQ(level.gpc, &again) << "no scene exists for the level";
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCount"), 17);
}

TEST_F(GameplayTest, NegativeProgressKeysStartNoMissionAndPayNothing) {
  PlayerPrefs::SetInt("GameSession", 3);
  // Three different negative numbers tell the keys apart: mId must be -5 from PlayingPlayedLevel,
  // not -3 or -9.
  PlayerPrefs::SetInt("LevelCount", -3);
  PlayerPrefs::SetInt("PlayingPlayedLevel", -5);
  PlayerPrefs::SetInt("CurrentSelectedLevel", -9);
  PlayerPrefs::SetInt("FromMenu", 1);
  Enter("SnowEnvironment");
  GamePlayController& g = *level.gpc;
  EXPECT_EQ(g.mId, -5);
  EXPECT_TRUE(Log::Contains("AllMissions has no mission for level index -5"));
  for (GameObject* m : level.missions) EXPECT_FALSE(m->activeSelf());
  PlayThrough(g);
  RunFor(4.5);
  EXPECT_TRUE(Shown(g.popupMissionComplete));
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 0) << "no mission, no coins";
}

TEST_F(GameplayTest, AVehicleListShorterThanTheSlotsItNamesKeepsTheCurrentVehicle) {
  // Set before Play, which builds the scene. Twelve vehicles fill slots 0 to 11, so the lookups of
  // 12 and 13 both fail and opencar stays null.
  vehicleCount = 12;
  PlayerPrefs::SetInt("SelectedCar", 12);
  Play(8, 8);
  GamePlayController& g = *level.gpc;
  EXPECT_TRUE(Log::Contains("AllCars has no vehicle for slot 12"));
  EXPECT_TRUE(Log::Contains("AllCars has no vehicle for slot 13"));
  EXPECT_EQ(g.opencar.get(), nullptr) << "neither vehicle exists in this scene's list";
  PlayThrough(g);
  RunFor(4.5);

  Relaunch();
  vehicleCount = 11;
  // Eleven vehicles end at slot 10, so slot 11, which this start in stage 1 asks for, is the first
  // one missing.
  Play(1, 1, /*stage=*/1);
  EXPECT_TRUE(Log::Contains("AllCars has no vehicle for slot 11"));
  PlayThrough(*level.gpc);
}

TEST_F(GameplayTest, AMissionListHoldingOnlyTheScenesOwnLevelsRejectsTheOthers) {
  // Eight entries leave indexes 0 to 7: level 9 is refused, while 7, the last one kept, must still
  // start its mission.
  tweak = [](Level& l) { l.gpc->AllMissions.resize(8); };
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("FreeMode", 1);
  PlayerPrefs::SetInt("LevelCount", 9);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 9);
  Enter("SnowEnvironment");
  GamePlayController& g = *level.gpc;
  g.AcceptMission();
  EXPECT_TRUE(Log::Contains("AllMissions has no mission for level index 9"));
  EXPECT_FALSE(level.missions[8]->activeSelf());
  g.mId = 7;
  g.AcceptMission();
  EXPECT_TRUE(level.missions[7]->activeSelf());
}

}  // namespace
}  // namespace torvane::game::gameplay_test
