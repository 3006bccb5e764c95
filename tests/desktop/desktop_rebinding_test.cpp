// Changing a key from the settings screen as a player does: mouse clicks and key presses as SDL
// events through the input mapper, into the gameplay scene's settings and its key page; the new
// key saved in the data directory, read back at the next start, and driving at once.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/desktop_game.h"
#include "app/game_host.h"
#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend/input_mapper.h"
#include "game/gameplay/game_play_controller.h"

namespace torvane::frontend {
namespace {

using engine::Input;
using engine::Key;
using engine::PlayerPrefs;
namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60;
const std::string kWindow = "/GamePlay/Canvas/SettingsPanel/Window";
const std::string kKeys = kWindow + "/KeysPanel";

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DesktopRebindingTest : public ::testing::Test {
 protected:
  fs::path dataDir = fs::temp_directory_path() / ("torvane-rebinding-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<app::GameHost> host;
  std::unique_ptr<InputMapper> mapper;

  void SetUp() override {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
  }
  void TearDown() override {
    mapper.reset();
    host.reset();
    fs::remove_all(dataDir);
  }

  /// A start of the game on the data directory, in career level 2 with the driving screen up.
  void Start() {
    mapper.reset();
    host.reset();
    app::HostOptions o;
    o.assetsDir = TORVANE_SOURCE_ASSETS;
    o.dataDir = dataDir;
    o.scripted = true;
    o.playerKeys = true;
    host = std::make_unique<app::GameHost>(o);
    host->Boot(kFrame);
    engine::Screen::SetSize(1280, 720);
    mapper = std::make_unique<InputMapper>();
    mapper->SetConditions(app::DesktopBindingConditions());
    mapper->SetViewport(1, 720);
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("LevelCount", 3);
    PlayerPrefs::SetInt("PlayingPlayedLevel", 2);
    PlayerPrefs::SetInt("CurrentSelectedLevel", 2);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
    host->world().LoadScene("SnowEnvironment");
    Frames(1);
    auto* gameplay = game::GamePlayController::instance.get();
    ASSERT_TRUE(gameplay);
    for (int i = 0; i < 60 * 30 && !(gameplay->brakeBtn && gameplay->brakeBtn->activeInHierarchy()); ++i) Frames(1);
    ASSERT_TRUE(gameplay && gameplay->brakeBtn->activeInHierarchy()) << "the driving controls never showed";
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      mapper->Update();
      host->Frame(kFrame);
    }
  }
  engine::GameObject* At(const std::string& path) {
    engine::GameObject* found = nullptr;
    host->world().ForEachObject([&](engine::GameObject& o) {
      if (o.Path() == path) found = &o;
      return found == nullptr;
    });
    return found;
  }
  bool Shown(const std::string& path) {
    engine::GameObject* o = At(path);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const std::string& path) {
    engine::GameObject* o = At(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "(no text at " + path + ")";
  }
  void Send(const SDL_Event& e) { mapper->Handle(e); }
  /// A left click at the middle of the control, as SDL reports it (window points, y down).
  void Click(const std::string& path) {
    engine::GameObject* o = At(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not on screen";
    const engine::Vec2 c = o->GetComponent<engine::RectTransform>()->WorldRect().center();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(c.x);
    e.button.y = static_cast<int>(720 - c.y);
    Send(e);
    Frames(2);
    e.type = SDL_MOUSEBUTTONUP;
    Send(e);
    Frames(2);
  }
  void Press(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    Send(e);
  }
  void Tap(SDL_Scancode code) {
    Press(code, true);
    Frames(2);
    Press(code, false);
    Frames(2);
  }
  void OpenKeys() {
    Click("/GamePlay/Canvas/DrivingScreen/Controls/Settings");
    ASSERT_TRUE(Shown(kWindow));
    Click(kWindow + "/ChangeKeys");
    ASSERT_TRUE(Shown(kKeys));
  }
  std::vector<Key> KeysOf(std::string_view entry) { return Input::bindings().KeysOf(entry); }
};

TEST_F(DesktopRebindingTest, AChosenKeyDrivesAtOnceIsSavedAndIsThereAtTheNextStart) {
  Start();
  OpenKeys();
  EXPECT_EQ(TextOf(kKeys + "/KeyAccelerate/Label"), "Accelerate: Up, W");
  Click(kKeys + "/KeyAccelerate");
  EXPECT_EQ(TextOf(kKeys + "/KeyAccelerate/Label"), "Accelerate: press a key");
  // Escape would pause the level, were it not being listened to for a key.
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(Shown("/GamePlay/Canvas/PopupPause")) << "the key being bound paused the level";
  EXPECT_EQ(TextOf(kKeys + "/Message"), "Not changed");
  EXPECT_EQ(KeysOf("Vertical+"), (std::vector<Key>{Key::UpArrow, Key::W}));

  Click(kKeys + "/KeyAccelerate");
  Tap(SDL_SCANCODE_I);
  EXPECT_EQ(TextOf(kKeys + "/KeyAccelerate/Label"), "Accelerate: I");
  EXPECT_EQ(KeysOf("Vertical+"), std::vector<Key>{Key::I});
  EXPECT_EQ(KeysOf("DriveOff"), std::vector<Key>{Key::I}) << "the key that hands the car over follows";
  // The controller keeps its buttons.
  const auto& pad = Input::bindings().axes.at("Vertical").positive;
  EXPECT_NE(std::find(pad.begin(), pad.end(), Key::PadA), pad.end());
  EXPECT_NE(Read(dataDir / "bindings.json").find("\"I\""), std::string::npos) << Read(dataDir / "bindings.json");
  // The settings' own list follows.
  EXPECT_NE(TextOf(kWindow + "/Keys").find("Accelerate: I"), std::string::npos);

  // Back to the level: I accelerates, Up no longer does.
  Click(kKeys + "/Back");
  Click(kWindow + "/Apply");
  ASSERT_FALSE(Shown(kWindow));
  Press(SDL_SCANCODE_UP, true);
  Frames(3);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0);
  Press(SDL_SCANCODE_UP, false);
  Press(SDL_SCANCODE_I, true);
  Frames(3);
  EXPECT_EQ(Input::GetAxis("Vertical"), 1);
  Press(SDL_SCANCODE_I, false);
  Frames(1);

  Start();
  EXPECT_EQ(KeysOf("Vertical+"), std::vector<Key>{Key::I}) << "read back at the next start";
  EXPECT_EQ(KeysOf("DriveOff"), std::vector<Key>{Key::I});
}

TEST_F(DesktopRebindingTest, AKeyInUseIsSwappedKeptKeysAreRefusedAndResetRestoresTheShippedKeys) {
  Start();
  OpenKeys();
  // S is the second brake key: Accelerate takes it, and the brake keeps Down.
  Click(kKeys + "/KeyAccelerate");
  Tap(SDL_SCANCODE_S);
  EXPECT_EQ(KeysOf("Vertical+"), std::vector<Key>{Key::S});
  EXPECT_EQ(KeysOf("Vertical-"), std::vector<Key>{Key::DownArrow});
  EXPECT_EQ(KeysOf("Brake"), std::vector<Key>{Key::DownArrow}) << "the brake button's key follows the brake";
  EXPECT_EQ(TextOf(kKeys + "/Message"), "Accelerate: S; Brake, reverse keeps Down");
  // Down was the brake's last key: taken, the brake moves to the old accelerator key.
  Click(kKeys + "/KeyAccelerate");
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(KeysOf("Vertical+"), std::vector<Key>{Key::DownArrow});
  EXPECT_EQ(KeysOf("Vertical-"), std::vector<Key>{Key::S});
  EXPECT_EQ(TextOf(kKeys + "/Message"), "Accelerate: Down; Brake, reverse moves to S");
  // Driving and menu keys overlap by design: the arrows also move the focus.
  Click(kKeys + "/KeyMenuUp");
  Tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(KeysOf("up"), std::vector<Key>{Key::DownArrow});
  EXPECT_EQ(KeysOf("down"), std::vector<Key>{Key::S}) << "taken among the menu actions";
  EXPECT_EQ(KeysOf("Vertical+"), std::vector<Key>{Key::DownArrow}) << "a menu key leaves the driving keys be";

  Click(kKeys + "/KeySteerLeft");
  Tap(SDL_SCANCODE_F11);
  EXPECT_EQ(TextOf(kKeys + "/Message"), "F11 is kept for fullscreen");
  EXPECT_EQ(KeysOf("Horizontal-"), (std::vector<Key>{Key::LeftArrow, Key::A}));
  EXPECT_EQ(TextOf(kKeys + "/KeySteerLeft/Label"), "Steer left: Left, A") << "no longer listening";

  Click(kKeys + "/Reset");
  EXPECT_EQ(TextOf(kKeys + "/Message"), "The keys are back to the defaults");
  EXPECT_EQ(KeysOf("Vertical+"), (std::vector<Key>{Key::UpArrow, Key::W}));
  EXPECT_EQ(KeysOf("up"), (std::vector<Key>{Key::UpArrow, Key::W}));
  EXPECT_EQ(TextOf(kKeys + "/KeyAccelerate/Label"), "Accelerate: Up, W");
  EXPECT_FALSE(fs::exists(dataDir / "bindings.json"));
  Start();
  EXPECT_EQ(KeysOf("Vertical-"), (std::vector<Key>{Key::DownArrow, Key::S}));
}

TEST_F(DesktopRebindingTest, ADamagedBindingsFileGivesTheShippedKeysAndIsKeptAside) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"not JSON", "{\"keys\": {\"Vertical+\": [\"I\""},
                        Case{"an unknown key", "{\"keys\": {\"Vertical+\": [\"NoSuchKey\"], \"Handbrake\": [\"J\"]}}"}}) {
    SCOPED_TRACE(c.name);
    fs::remove(dataDir / "bindings.damaged.json");
    std::ofstream(dataDir / "bindings.json") << c.text;
    engine::Log::Clear();
    Start();
    EXPECT_EQ(KeysOf("Vertical+"), (std::vector<Key>{Key::UpArrow, Key::W}));
    EXPECT_TRUE(engine::Log::Contains("bindings.damaged.json")) << "the log says where the old file went";
    EXPECT_EQ(Read(dataDir / "bindings.damaged.json"), c.text);
    // A change writes the player's file anew; what could not be read stays aside.
    OpenKeys();
    Click(kKeys + "/KeyNitrous");
    Tap(SDL_SCANCODE_K);
    EXPECT_EQ(KeysOf("Nitrous"), std::vector<Key>{Key::K});
    EXPECT_EQ(Read(dataDir / "bindings.damaged.json"), c.text);
  }
  // What could be read of a file in part is used.
  Start();
  EXPECT_EQ(KeysOf("Handbrake"), std::vector<Key>{Key::J});
}

}  // namespace
}  // namespace torvane::frontend
