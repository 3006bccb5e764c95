#pragma once
// A game host fed the way the desktop window feeds it: SDL events through the input mapper with
// the shipped bindings and the desktop's conditions, one 60 Hz frame at a time.
#include <SDL.h>
#include <gtest/gtest.h>

#include "app/desktop_game.h"
#include "app/game_host.h"
#include "engine/scene/world.h"
#include "frontend/input_mapper.h"
#include "game/gameplay/game_play_controller.h"

namespace torvane::frontend {

class DesktopLevelTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  static app::HostOptions Options() {
    app::HostOptions o;
    o.assetsDir = TORVANE_SOURCE_ASSETS;
    o.scripted = true;
    return o;
  }

  app::GameHost host{Options()};
  InputMapper mapper;

  void SetUp() override {
    host.Boot(kFrame);
    mapper.SetConditions(app::DesktopBindingConditions());
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      mapper.Update();
      host.Frame(kFrame);
    }
  }
  void Key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    mapper.Handle(e);
  }

  game::GamePlayController& Gameplay() { return *game::GamePlayController::instance; }

  /// Frames until the driving controls are on screen: the moment the player has the screen.
  void UntilTheControlsShow() {
    for (int i = 0; i < 60 * 30 && !(Gameplay().brakeBtn && Gameplay().brakeBtn->activeInHierarchy()); ++i) Frames(1);
    ASSERT_TRUE(Gameplay().brakeBtn->activeInHierarchy()) << "the driving controls never showed";
  }
};

}  // namespace torvane::frontend
