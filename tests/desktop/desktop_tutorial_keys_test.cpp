// Esc and P in the tutorial, through the desktop's input path with the shipped bindings: the
// tutorial offers no pause, so P does nothing there and Esc takes its way out, HOME (offline too);
// in any other level both pause as the pause button does.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop_game.h"
#include "app/game_host.h"
#include "engine/prefs/player_prefs.h"
#include "tests/desktop/desktop_level.h"
#include "engine/scene/world.h"
#include "frontend/input_mapper.h"
#include "game/gameplay/game_play_controller.h"

namespace torvane::frontend {
namespace {

using engine::PlayerPrefs;

class TutorialKeysTest : public DesktopLevelTest {
 protected:
  void Enter(int level, int stage) {
    engine::Time::SetTimeScale(1);  // a pause before froze the scene; a new level starts unfrozen
    PlayerPrefs::SetInt("GameSession", stage);
    PlayerPrefs::SetInt("LevelCount", level);
    PlayerPrefs::SetInt("PlayingPlayedLevel", level);
    PlayerPrefs::SetInt("CurrentSelectedLevel", level);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
    host.world().LoadScene("SnowEnvironment");
    Frames(1);
    UntilTheControlsShow();
  }
  void Tap(SDL_Scancode code) {
    Key(code, true);
    Frames(1);
    Key(code, false);
    Frames(1);
  }
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
};

TEST_F(TutorialKeysTest, InTheTutorialPPausesNothingAndEscLeadsHome) {
  Enter(0, 1);
  ASSERT_FALSE(Shown(Gameplay().pause)) << "the tutorial offers no pause";
  Tap(SDL_SCANCODE_P);
  Frames(30);
  EXPECT_FALSE(Shown(Gameplay().popupPause));
  EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 1);

  Tap(SDL_SCANCODE_ESCAPE);
  Frames(60 * 4);
  EXPECT_FALSE(Shown(Gameplay().popupPause));
  EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 2) << "home, which moves a new player on a stage";
  EXPECT_TRUE(Shown(Gameplay().loadingPanel));
}

TEST_F(TutorialKeysTest, InOtherLevelsEscAndPPause) {
  for (SDL_Scancode key : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P}) {
    Enter(2, 3);
    Tap(key);
    EXPECT_TRUE(Shown(Gameplay().popupPause)) << SDL_GetScancodeName(key);
    EXPECT_EQ(PlayerPrefs::GetInt("GameSession"), 3);
    EXPECT_FALSE(Shown(Gameplay().loadingPanel));
  }
}

}  // namespace
}  // namespace torvane::frontend
