// The real scenes' screens, walked through the states their flows reach, fit every window shape:
// no control overlaps another, no label is cut or runs out of its box (measured with the font the
// interface draws), and everything lies on the screen.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "engine/app/screen.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "frontend/desktop_loop.h"
#include "frontend/ui_fonts.h"
#include "frontend/ui_layout_check.h"
#include "frontend/ui_sprites.h"

namespace torvane::frontend {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;

// Drives a scripted game host frame by frame into menu and driving states, and gathers the faults
// CheckInterfaceLayout finds in each state at the window sizes listed below. The ImGui context and
// the fonts are shared by the tests of a suite, while the host, the fault text and the count of
// checks belong to one test. A layout test usually stores prefs before it loads a scene, since
// they steer what the scene shows, then presses buttons or switches panels on and calls Check at
// every stop. ExpectNoFaults comes last and reports the faults of all the states together.
struct Window {
  const char* shape;
  int width, height;
};
// 16:9 twice, 16:10, 4:3 and 21:9.
constexpr Window kWindows[] = {
    {"16:9", 1280, 720}, {"16:9", 1920, 1080}, {"16:10", 1440, 900}, {"4:3", 800, 600}, {"21:9", 2560, 1080}};

class InterfaceLayoutTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once per suite, and GameplayLayoutTest is a suite of its own, so the
  // context and fonts are made again after the first suite has freed its own. The context must be
  // current before the fonts are made and GetIO() is used.
  static void SetUpTestSuite() {
    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    fonts_ = new UiFonts(TORVANE_FONT_DIR);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The returned pixels and size are not used: the call is made because glyphs cannot be
    // measured until the atlas is built, and no renderer runs here to build it.
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);  // bakes the glyphs
  }
  static void TearDownTestSuite() {
    // Goes in the reverse order of set-up, so the fonts are deleted while their context still
    // exists.
    delete fonts_;
    fonts_ = nullptr;
    ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
  }

  void SetUp() override {
    engine::Log::SetEchoToStderr(false);
    app::HostOptions options;
    options.assetsDir = TORVANE_SOURCE_ASSETS;
    options.scripted = true;
    host_ = std::make_unique<app::GameHost>(options);
    host_->Boot(kFrame);
  }
  void TearDown() override {
    // The screen size is set through a static call and outlives the host, so it is put back here
    // for the next test's boot.
    engine::Screen::SetSize(1280, 720);
    host_.reset();
  }

  engine::World& world() { return host_->world(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host_->Frame(kFrame);
  }
  // Rounds down and adds a frame, so a quotient just under a whole number cannot cut the run
  // short: 4.5 s is 270 frames, and 271 are run.
  void RunFor(double seconds) { Frames(static_cast<int>(seconds / kFrame) + 1); }
  // Prefs have to be stored before this call. A failed assertion here leaves only this helper: the
  // test is marked as failed, but its body carries on.
  void Enter(const std::string& scene) {
    world().LoadScene(scene);
    Frames(3);
    ASSERT_EQ(world().activeSceneName(), scene);
  }

  /// The object at a path such as "/Canvas/HomePanel/Play", shown or not.
  GameObject* At(const std::string& path) {
    // Stays null when no object has exactly this path. The visitor returns false on a match to end
    // the walk.
    GameObject* found = nullptr;
    world().ForEachObject([&](GameObject& o) {
      if (o.Path() == path) {
        found = &o;
        return false;
      }
      return true;
    });
    return found;
  }
  // Switches the object directly instead of going through the game's own flow, so a panel can be
  // checked without earning or triggering it. The frame afterwards lets the game react before the
  // next check.
  void Show(const std::string& path, bool shown = true) {
    GameObject* o = At(path);
    ASSERT_TRUE(o) << path;
    o->SetActive(shown);
    Frames(1);
  }
  /// Presses a button as the player does; it must be there and take the press.
  void Press(const std::string& path) {
    GameObject* o = At(path);
    ASSERT_TRUE(o) << path;
    // Stays false both when the object has neither a Button nor a Toggle and when the control
    // turns the press down, so one assertion covers the two cases.
    bool ran = false;
    if (auto* b = o->GetComponent<engine::Button>()) ran = b->Press();
    else if (auto* t = o->GetComponent<engine::Toggle>()) ran = t->Press();
    ASSERT_TRUE(ran) << path << " did not take the press";
    Frames(2);
  }

  /// Checks the screen as it stands at every window shape; faults are gathered, not fatal.
  void Check(const std::string& state) {
    for (const Window& w : kWindows) {
      // Layout is measured in interface units, not pixels, so the window is divided by its scale:
      // at a scale of 1.5, a 1920x1080 window would be a 1280x720 screen.
      const float scale = DesktopLoop::InterfaceScale(w.width, w.height);
      engine::Screen::SetSize(static_cast<int>(std::lround(static_cast<float>(w.width) / scale)),
                              static_cast<int>(std::lround(static_cast<float>(w.height) / scale)));
      // No frame runs between the shapes, so all of them are judged on the same moment of the
      // game.
      for (const std::string& f : CheckInterfaceLayout(world(), *fonts_, scale))
        faults_ << state << " at " << w.width << "x" << w.height << " (" << w.shape << "): " << f << "\n";
    }
    engine::Screen::SetSize(1280, 720);
    ++checked_;
  }
  void ExpectNoFaults() {
    // Without this, a test that never reached a Check would pass with an empty fault list.
    EXPECT_GT(checked_, 0);
    EXPECT_EQ(faults_.str(), "");
  }

  // Simulated seconds per frame. Waits in these tests count frames, so they do not depend on how
  // fast the machine runs.
  static constexpr double kFrame = 1.0 / 60;
  static inline ImGuiContext* imgui_ = nullptr;
  static inline UiFonts* fonts_ = nullptr;
  std::unique_ptr<app::GameHost> host_;
  std::ostringstream faults_;
  int checked_ = 0;
};

// Loads no scene and presses nothing: the launch moves on by time alone, from what Boot left on
// screen to 4.5 s and then about 12.5 s.
TEST_F(InterfaceLayoutTest, LaunchSplashLoadingAndPrivacyNotice) {
  Check("launch splash");
  RunFor(4.5);
  Check("launch loading");
  RunFor(8);
  // Makes sure the notice is really up, as a check of a screen without it would prove nothing
  // about its layout.
  ASSERT_TRUE(At("/Canvas/LoadingScreen/PrivacyPolicyPanel")->activeInHierarchy());
  Check("privacy notice");
  ExpectNoFaults();
}

TEST_F(InterfaceLayoutTest, NewPlayersMenu) {
  PlayerPrefs::SetInt("GameSession", 1);
  Enter("MainMenu");
  Check("first-time home");
  Press("/Canvas/HomePanelFTUE/Play");
  Check("vehicle show");
  // The Select button is absent at first, so this panel is checked twice: straight away, and again
  // once the wait has brought the button in.
  RunFor(16);
  Check("vehicle show with its select button");
  Press("/Canvas/CarShowFTUE/Select");
  Check("first-time mode selection");
  Press("/Canvas/ModeSelectionFTUE/Career");
  Check("first-time level list");
  ExpectNoFaults();
}

TEST_F(InterfaceLayoutTest, EstablishedPlayersMenuGarageAndLevels) {
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("IsFirstTime", 1);
  PlayerPrefs::SetInt("CoinBalance", 1200);
  PlayerPrefs::SetInt("LevelCount", 3);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 3);
  Enter("MainMenu");
  Check("home with the daily reward due");
  const std::string daily = "/Canvas/DailyRewardPanel/Window";
  // The claim is pressed only if it is on offer. The reward panel it opens is then hidden, so it
  // cannot cover what is checked later.
  if (At(daily + "/ClaimButton")->activeInHierarchy()) {
    Press(daily + "/ClaimButton");
    Check("daily reward claimed");
    Show(daily + "/RewardPanel", false);
  }
  Show("/Canvas/DailyRewardPanel", false);
  Check("home");
  for (const char* panel : {"/Canvas/SettingsPanel", "/Canvas/ExitPanel", "/Canvas/RatingPanel"}) {
    Show(panel);
    Check(panel);
    // The settings panel has a second view for the keys, reached by a real press while the panel
    // is still open.
    if (std::string(panel) == "/Canvas/SettingsPanel") {
      Press(std::string(panel) + "/Window/ChangeKeys");
      Check("settings, keys");
    }
    Show(panel, false);
  }
  Press("/Canvas/HomePanel/Play");
  Check("garage, first car");
  Press("/Canvas/CarSelection/Next");
  Press("/Canvas/CarSelection/Next");
  Check("garage, a locked car");
  Press("/Canvas/CarSelection/Buy");
  Check("garage, buying");
  // Dismisses the confirmation without accepting it, so nothing is bought before the popups are
  // shown one by one.
  Show("/Canvas/Popups/BuyConfirm", false);
  for (const char* popup : {"Purchased", "NotEnoughCoins", "AdNotAvailable", "Reward1000", "Reward200", "Reward500",
                            "DoubleDailyReward", "NewModeUnlocked"}) {
    const std::string path = std::string("/Canvas/Popups/") + popup;
    Show(path);
    Check(path);
    Show(path, false);
  }
  // Two steps back undo the two steps forward, so Select is pressed on the first car and not on
  // the locked one.
  Press("/Canvas/CarSelection/Previous");
  Press("/Canvas/CarSelection/Previous");
  Press("/Canvas/CarSelection/Select");
  Check("mode selection");
  Press("/Canvas/ModeSelection/Career");
  Check("level list with the forest and desert locked");
  // Only hides the lock panels; the stored LevelCount stays at 3.
  Show("/Canvas/LevelSelection/ForestLock", false);
  Show("/Canvas/LevelSelection/DesertLock", false);
  Check("level list with every environment open");
  Press("/Canvas/LevelSelection/Level02");
  Check("mission briefing");
  Press("/Canvas/ObjectivePanel/Window/Next");
  Check("menu loading screen");
  ExpectNoFaults();
}

TEST_F(InterfaceLayoutTest, SecondStageAchievement) {
  PlayerPrefs::SetInt("GameSession", 2);
  PlayerPrefs::SetInt("IsFirstTime", 1);
  Enter("MainMenu");
  Show("/Canvas/DailyRewardPanel", false);
  Show("/Canvas/AchievementPanel");
  Check("achievement");
  ExpectNoFaults();
}

struct Level {
  const char* scene;
  int index;  // -1: free roam
};

// Inherits the boot, helpers and fault list, and adds a Level parameter, so the one test body
// below runs for every listed level.
class GameplayLayoutTest : public InterfaceLayoutTest, public ::testing::WithParamInterface<Level> {};

TEST_P(GameplayLayoutTest, DrivingScreenAndEveryPanel) {
  const Level level = GetParam();
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("IsFirstTime", 1);
  // Higher than every index in the list below, which ends at 15.
  PlayerPrefs::SetInt("LevelCount", 16);
  // Free roam has no level number, so its -1 is stored as 0 and FreeMode is what tells it apart.
  PlayerPrefs::SetInt("PlayingPlayedLevel", level.index < 0 ? 0 : level.index);
  PlayerPrefs::SetInt("CurrentSelectedLevel", level.index < 0 ? 0 : level.index);
  PlayerPrefs::SetInt("FromMenu", 1);
  PlayerPrefs::SetInt("FreeMode", level.index < 0 ? 1 : 0);
  Enter(level.scene);
  RunFor(4);  // past the intro cutscene
  Check("driving");
  for (const char* panel : {"/Canvas/ObjectivePanel", "/Canvas/PopupComplete", "/Canvas/PopupFailed",
                            "/Canvas/PopupPause", "/Canvas/SettingsPanel", "/Canvas/PopupReward2x",
                            "/Canvas/RewardedVideoPanel", "/Canvas/PickupOffer", "/Canvas/LoadingPanel"}) {
    const std::string path = std::string("/GamePlay") + panel;
    Show(path);
    Check(path);
    if (std::string(panel) == "/Canvas/PopupPause") {
      Press(path + "/Window/Controls");
      Check("pause, controls");
    }
    if (std::string(panel) == "/Canvas/SettingsPanel") {
      Press(path + "/Window/ChangeKeys");
      Check("settings, keys");
    }
    // Closed before the next one opens; two panels on screen together would be reported as
    // overlapping.
    Show(path, false);
  }
  ExpectNoFaults();
}

INSTANTIATE_TEST_SUITE_P(Levels, GameplayLayoutTest,
                         ::testing::Values(Level{"SnowEnvironment", 1}, Level{"SnowEnvironment", 4},
                                           Level{"SnowEnvironment", 6}, Level{"ForestEnvironment", 8},
                                           Level{"ForestEnvironment", 11}, Level{"DesertEnvironment", 13},
                                           Level{"DesertEnvironment", 14}, Level{"DesertEnvironment", 15},
                                           Level{"FreeWorld", -1}),
                         [](const ::testing::TestParamInfo<Level>& p) {
                           // Builds names such as SnowEnvironment_4 and FreeWorld_free. GoogleTest
                           // names must be unique and cannot hold a minus sign, so -1 needs a word
                           // of its own.
                           return std::string(p.param.scene) + "_" +
                                  (p.param.index < 0 ? std::string("free") : std::to_string(p.param.index));
                         });

TEST_F(InterfaceLayoutTest, TutorialLevel) {
  PlayerPrefs::SetInt("GameSession", 1);
  Enter("SnowEnvironment");
  Check("tutorial countdown");
  // The first check comes three frames after loading, during the countdown; five more seconds
  // bring the driving controls.
  RunFor(5);
  Check("tutorial driving");
  ExpectNoFaults();
}

TEST_F(InterfaceLayoutTest, EverySpriteTheScenesNameIsInTheAtlas) {
  SpriteAtlas atlas;
  ASSERT_GT(atlas.Load(std::filesystem::path(TORVANE_SOURCE_ASSETS) / "sprites"), 0);
  // Gathered over all the scenes with the scene's name in front, so a single failure lists every
  // missing sprite.
  std::vector<std::string> missing;
  for (const char* scene : {"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment",
                            "FreeWorld"}) {
    Enter(scene);
    for (const std::string& m : atlas.Missing(world())) missing.push_back(std::string(scene) + ": " + m);
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
}  // namespace torvane::frontend
