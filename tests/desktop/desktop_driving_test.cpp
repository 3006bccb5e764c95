// The shipped levels driven from the keyboard the way the desktop window feeds it: SDL key
// events through the input mapper with the shipped bindings and the desktop's conditions.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop_game.h"
#include "app/game_host.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "tests/desktop/desktop_level.h"
#include "frontend/input_mapper.h"
#include "game/gameplay/game_play_controller.h"
#include "platform/vehicles/dashboard_button.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::frontend {
namespace {

using engine::PlayerPrefs;

class DesktopDrivingTest : public DesktopLevelTest {
 protected:
  /// The store a player has when the level list starts `level` (stage 1 is a new player's).
  void Enter(int level, int levelCount, int stage) {
    PlayerPrefs::SetInt("GameSession", stage);
    PlayerPrefs::SetInt("LevelCount", levelCount);
    PlayerPrefs::SetInt("PlayingPlayedLevel", level < levelCount ? level : levelCount);
    PlayerPrefs::SetInt("CurrentSelectedLevel", level);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
    host.world().LoadScene("SnowEnvironment");
    Frames(1);
  }

  /// The car the player drives: slot 11 for a new player, else the stored choice.
  platform::VehicleController& Car() {
    engine::GameObject* car = PlayerPrefs::GetInt("GameSession") == 1 ? Gameplay().CarAt(11) : Gameplay().SelectedCar();
    return *car->GetComponent<platform::VehicleController>();
  }
  platform::DashboardButton& BrakeButton() { return *Gameplay().brakeBtn->GetComponent<platform::DashboardButton>(); }
};

struct LevelCase {
  const char* name;
  int level, levelCount, stage;
  /// Whether the level holds the car until the brake is first touched (a new player's car,
  /// slot 11, is not the stored choice whose control a level takes away).
  bool awaitsBrake;
};

class FirstKeyTest : public DesktopDrivingTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FirstKeyTest, AcceleratingFirstDrivesOffEvenWhenHeldFromTheIntro) {
  const LevelCase c = GetParam();
  Enter(c.level, c.levelCount, c.stage);
  const engine::Vec3 start = Car().transform().position();
  Key(SDL_SCANCODE_UP, true);  // before the player has the screen
  UntilTheControlsShow();
  Frames(60 * 2);
  EXPECT_TRUE(Car().controlEnabled);
  EXPECT_GT(glm::length(Car().transform().position() - start), 5) << "two seconds of Up once the level is on screen";
  Key(SDL_SCANCODE_UP, false);
  Frames(1);
}

TEST_P(FirstKeyTest, TheBrakeKeyHoldsAndReleasesTheOnScreenBrake) {
  const LevelCase c = GetParam();
  Enter(c.level, c.levelCount, c.stage);
  UntilTheControlsShow();

  Key(SDL_SCANCODE_S, true);
  Frames(2);
  EXPECT_TRUE(BrakeButton().pressed());
  EXPECT_NEAR(Car().drag(), 1.0f, 1e-6f) << "holding the brake button adds its braking drag";
  EXPECT_EQ(Car().controlEnabled, !c.awaitsBrake) << "control comes with the release, as under a finger";
  Key(SDL_SCANCODE_S, false);
  Frames(2);
  EXPECT_FALSE(BrakeButton().pressed());
  EXPECT_TRUE(Car().controlEnabled);
  EXPECT_NEAR(Car().drag(), 0.01f, 1e-6f);

  // Driving on, Up no longer touches the brake: the drag a level sets stays the level's.
  Car().SetDrag(0.5f);
  Key(SDL_SCANCODE_W, true);
  Frames(30);
  EXPECT_NEAR(Car().drag(), 0.5f, 1e-6f);
  EXPECT_GT(Car().forwardSpeedKmh(), 3);
  Key(SDL_SCANCODE_W, false);
  Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstKeyTest,
                         ::testing::Values(LevelCase{"NewPlayersTutorial", 0, 0, 1, false},
                                           LevelCase{"CareerLevel2", 2, 3, 3, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace torvane::frontend
