// The HUD's own behaviours: the tutorial's one-lesson-at-a-time hints, the reason a lost mission
// gives, the speed dial and the desktop settings the settings screen keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/gameplay/game_play_controller.h"
#include "game/presentation/settings_screen.h"
#include "game/presentation/speedometer.h"
#include "game/presentation/tutorial_lessons.h"
#include "platform/vehicles/player_controls.h"
#include "tests/support/scene_building.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Input;
using engine::PlayerPrefs;

// Runs HUD components in a small engine world and checks what they show, store or return. HudTest
// supplies the world, the frame stepping and a clean input state; the tutorial fixture adds a set
// of controls with their hints. Tests of per-frame behaviour change the input or a binding, step
// the world and only then read the text. The loss reason, the dial and the settings steps are read
// straight after the call, with no frame in between.
constexpr double kFrame = 1.0 / 50;

class HudTest : public ::testing::Test, protected test_support::SceneBuilding {
 protected:
  // Input is reached through static calls, so an axis or key left held by one test would otherwise
  // reach the next.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  void RunFor(double seconds) {
    // The slack absorbs rounding in the repeated addition of 0.02: 0.1 s must give 5 frames, not a
    // sixth because t ended just below 0.1.
    for (double t = 0; t < seconds - 1e-9; t += kFrame) world.RunFrame(kFrame);
  }
  // Constructed before the initialisers of a derived fixture run, so the objects made there
  // already have a world.
  engine::World world;
};

// Keeps the lesson component and its hints together; each call to Control adds one lesson's hint.
class TutorialLessonsTest : public HudTest {
 protected:
  /// A control with its hint holder (child 1) and the callout inside it, as the driving screen has.
  GameObject* Control(const std::string& name) {
    GameObject* control = Make(name, controls);
    // Made before the hint holder so that the holder becomes child 1.
    Make("Icon", control);
    GameObject* hint = Make("Hint", control);
    GameObject* callout = Make("Callout", hint);
    // Hints are matched to control names by position, so the order of the Control calls must equal
    // the order of lessons->controls.
    lessons->hints.push_back(callout);
    return control;
  }
  // Climbs from each visible callout past its hint holder to the control and joins the names, each
  // followed by a space. Two hints at once would read "Gas Left " and fail the exact comparisons.
  std::string Shown() const {
    std::string out;
    for (const auto& h : lessons->hints)
      if (h->activeInHierarchy()) out += h->transform().parent()->parent()->gameObject().name() + " ";
    return out;
  }

  GameObject* controls = Make("Controls");
  GameObject* tutorial = Make("TutorialTriggers");
  // Must stay below tutorial, because member initialisers run in declaration order.
  TutorialLessons* lessons = tutorial->AddComponent<TutorialLessons>();
};

TEST_F(TutorialLessonsTest, ShowsOneLessonAtATimeBesideItsControlUntilTheControlHasBeenUsed) {
  Control("Gas");
  GameObject* left = Control("Left");
  Control("Brake");
  lessons->controls = {"gas", "left", "brake"};
  lessons->lessonSeconds = 1.0f;
  left->SetActive(false);
  RunFor(0.1);
  EXPECT_EQ(Shown(), "Gas ");
  RunFor(2);
  EXPECT_EQ(Shown(), "Gas ") << "a lesson waits for its control to be used";

  Input::SetAxis("Vertical", 1);
  RunFor(0.6);
  // Half a second of idling must add nothing: if it counted, 0.6 + 0.5 would already finish the 1
  // s lesson.
  Input::SetAxis("Vertical", 0);
  RunFor(0.5);
  EXPECT_EQ(Shown(), "Gas ") << "used for 0.6 s of the 1 s the lesson asks";
  Input::SetAxis("Vertical", 1);
  // Use adds up across the pause: 0.6 + 0.5 = 1.1 s, which moves the lesson index from 0 to 1.
  RunFor(0.5);
  EXPECT_EQ(lessons->lesson(), 1);
  EXPECT_EQ(Shown(), "") << "the next lesson's control is not on screen: its hint waits with it";

  left->SetActive(true);
  RunFor(0.1);
  EXPECT_EQ(Shown(), "Left ");
  // Held longer than the 1 s lesson, so the wrong direction would have finished it if it counted.
  Input::SetAxis("Horizontal", 1);
  RunFor(1.5);
  EXPECT_EQ(Shown(), "Left ") << "steering right does not teach steering left";
  Input::SetAxis("Horizontal", -1);
  RunFor(1.1);
  EXPECT_EQ(Shown(), "Brake ");

  // No frame runs before the check, so the hint has to go during deactivation itself.
  tutorial->SetActive(false);
  EXPECT_EQ(Shown(), "") << "leaving the tutorial takes its hint away";
}

TEST_F(TutorialLessonsTest, EveryControlNameIsALessonAPlayerCanFinish) {
  // A case drives either an axis or a key; a null axis means the key alone is pressed.
  struct Case {
    const char* control;
    const char* axis;
    float value;
    engine::Key key;
  };
  const Case cases[] = {{"gas", "Vertical", 1, engine::Key::None},       {"brake", "Vertical", -1, engine::Key::None},
                        {"left", "Horizontal", -1, engine::Key::None},   {"right", "Horizontal", 1, engine::Key::None},
                        {"nitrous", nullptr, 0, engine::Key::LeftShift}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // Clears the previous case's axis, so a match can come only from the input set below.
    Input::Reset();
    platform::VehicleInput in;
    // A default input must not count as use, which rules out a name that matches everything.
    EXPECT_FALSE(TutorialLessons::Uses(in, c.control));
    if (c.axis) Input::SetAxis(c.axis, c.value);
    if (c.key != engine::Key::None) Input::SetKey(c.key, true);
    EXPECT_TRUE(TutorialLessons::Uses(platform::PlayerControls::Sample(), c.control));
  }
  // Left Shift is still held from the last case, so even real input does not satisfy an unknown
  // name.
  EXPECT_FALSE(TutorialLessons::Uses(platform::PlayerControls::Sample(), "horn")) << "an unknown control never ends";
}

TEST_F(HudTest, ALostMissionSaysWhyItWasLost) {
  GameObject* root = Make("GamePlay");
  auto* gpc = root->AddComponent<GamePlayController>();
  engine::Image* health = Bar("HealthBar", root, false);
  GameObject* clock = Make("TimeHolder", root, false);
  GameObject* police = Make("PoliceCar", nullptr, false);
  gpc->HealthBar = health;
  gpc->timeHolder = clock;
  gpc->policecar = police;
  struct Case {
    const char* name;
    int obstacleHits;
    bool bomb, healthShown, policeShown;
    float health;
    bool clockShown;
    float timeLeft;
    const char* reason;
  };
  // Each row sets every field, so nothing carries over. The damage and bomb rows have 0 s left
  // with the clock hidden: an empty clock counts only while shown. Health of 0.1 blames the police
  // when their car is shown and plain damage when it is not. The last row has no other cause,
  // which leaves the rival.
  const Case cases[] = {
      {"the countdown ran out", 0, false, false, false, 1, true, 0, "Time ran out."},
      {"the police car's hits", 0, false, true, true, 0.1f, true, 12, "The police caught you."},
      {"damage without the police", 0, false, true, false, 0.1f, false, 0, "Your car took too much damage."},
      {"obstacles", 50, false, false, false, 1, true, 8, "You hit too many obstacles."},
      {"the bomb's speed", 0, true, false, false, 1, false, 0, "You slowed down to 70 km/h and the bomb went off."},
      {"a rival at the finish", 0, false, false, false, 1, true, 30, "A rival reached the finish first."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpc->counterhit = c.obstacleHits;
    gpc->BombBlast = c.bomb;
    health->gameObject()->SetActive(c.healthShown);
    health->SetFillAmount(c.health);
    police->SetActive(c.policeShown);
    clock->SetActive(c.clockShown);
    gpc->currentTime = c.timeLeft;
    EXPECT_EQ(gpc->LossReason(), c.reason);
  }
}

TEST_F(HudTest, TheDialReadsWholeKilometresAnHourAndItsNeedleStaysOnTheScale) {
  struct Case {
    float kmh;
    const char* readout;
    float needle;
  };
  // The readout rounds but the needle does not: 119.6 reads 120 while the needle stands at -135 +
  // 134.55 = -0.45 degrees. At 400 the needle stops at 135 though the number goes on. Negative and
  // NaN speeds count as 0.
  const Case cases[] = {{0, "0 km/h", -135},   {119.6f, "120 km/h", -135 + 270 * 119.6f / 240},
                        {240, "240 km/h", 135}, {400, "400 km/h", 135},
                        {-12, "0 km/h", -135},  {NAN, "0 km/h", -135}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    EXPECT_EQ(Speedometer::Readout(c.kmh), c.readout);
    EXPECT_NEAR(Speedometer::NeedleDegrees(c.kmh, 240), c.needle, 1e-3);
  }
  // The range is the divisor in the needle's formula, so 0 needs its own answer.
  EXPECT_FLOAT_EQ(Speedometer::NeedleDegrees(50, 0), -135) << "a dial without a range rests at zero";
}

TEST_F(HudTest, TheSettingsScreenStoresEachStepWithinItsRangeAndShowsIt) {
  GameObject* window = Make("Window", nullptr, false);
  auto* s = window->AddComponent<SettingsScreen>();
  engine::Text* size = Label("WindowSizeValue", window);
  engine::Text* full = Label("Fullscreen", window);
  engine::Text* quality = Label("QualityValue", window);
  engine::Text* music = Label("MusicVolumeValue", window);
  engine::Text* effects = Label("EffectsVolumeValue", window);
  s->windowSizeText = size;
  s->fullscreenText = full;
  s->qualityText = quality;
  s->musicVolumeText = music;
  s->effectsVolumeText = effects;
  // Values from an edited or older store read as the nearest allowed one.
  PlayerPrefs::SetInt("WindowSize", 99);
  PlayerPrefs::SetInt("MusicVolume", -40);
  // Opened only after the labels are assigned and the odd values stored, since the texts are
  // checked at once.
  window->SetActive(true);
  EXPECT_EQ(size->text, "2560 x 1440");
  EXPECT_EQ(music->text, "0 %");
  EXPECT_EQ(effects->text, "100 %");
  EXPECT_EQ(quality->text, "MEDIUM");
  EXPECT_EQ(full->text, "OFF");

  s->WindowSizeUp();
  EXPECT_EQ(PlayerPrefs::GetInt("WindowSize"), 4) << "the largest size is the last";
  // Six steps down from index 4 go two past the bottom, so the value must stop at 0.
  for (int i = 0; i < 6; ++i) s->WindowSizeDown();
  EXPECT_EQ(PlayerPrefs::GetInt("WindowSize"), 0);
  EXPECT_EQ(size->text, "960 x 540");
  s->MusicVolumeDown();
  EXPECT_EQ(PlayerPrefs::GetInt("MusicVolume"), 0);
  s->MusicVolumeUp();
  // Up from the default 100 must hold at 100; otherwise the step down would not end at 90.
  s->EffectsVolumeUp();
  s->EffectsVolumeDown();
  EXPECT_EQ(music->text, "10 %");
  EXPECT_EQ(PlayerPrefs::GetInt("EffectsVolume"), 90);
  s->QualityUp();
  s->QualityUp();
  EXPECT_EQ(PlayerPrefs::GetInt("GraphicsQuality"), 2);
  EXPECT_EQ(quality->text, "HIGH");
  s->ToggleFullscreen();
  EXPECT_EQ(PlayerPrefs::GetInt("Fullscreen"), 1);
  EXPECT_EQ(full->text, "ON");
}

TEST_F(HudTest, TheKeyListFollowsTheBindingsWhileThePanelIsOpen) {
  GameObject* window = Make("Window", nullptr, false);
  auto* s = window->AddComponent<SettingsScreen>();
  engine::Text* keys = Label("Keys", window);
  s->bindingsText = keys;
  window->SetActive(true);
  world.RunFrame(kFrame);
  // rfind with position 0 matches only at the start, so this is a prefix check.
  ASSERT_EQ(keys->text.rfind("KEYS\n", 0), 0u) << keys->text;
  EXPECT_NE(keys->text.find("\nHandbrake: Space"), std::string::npos) << keys->text;
  EXPECT_EQ(std::count(keys->text.begin(), keys->text.end(), '\n'), 10) << "one line per driving action";
  ASSERT_TRUE(Input::RebindKeys("Handbrake", {engine::Key::J}));
  // One frame is enough to pick up the new binding; the panel is not reopened.
  world.RunFrame(kFrame);
  EXPECT_NE(keys->text.find("\nHandbrake: J"), std::string::npos) << keys->text;
  EXPECT_EQ(keys->text.find("Handbrake: Space"), std::string::npos);
}

}  // namespace
}  // namespace torvane::game
