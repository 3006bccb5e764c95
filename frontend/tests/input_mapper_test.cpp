#include "frontend/input_mapper.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace torvane::frontend {
namespace {

using engine::Input;
using engine::Key;

SDL_Event KeyEvent(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event MouseButton(int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

class InputMapperTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  void Press(SDL_Scancode code, bool down) {
    mapper.Handle(KeyEvent(code, down));
    mapper.Update();
  }
  engine::World world;
  InputMapper mapper;
};

TEST_F(InputMapperTest, DrivingKeysFeedTheAxesAndKeysTheVehicleReads) {
  struct Case {
    SDL_Scancode code;
    const char* axis;
    float value;
    Key key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_W, "Vertical", 1, Key::W},          {SDL_SCANCODE_UP, "Vertical", 1, Key::UpArrow},
      {SDL_SCANCODE_S, "Vertical", -1, Key::S},         {SDL_SCANCODE_DOWN, "Vertical", -1, Key::DownArrow},
      {SDL_SCANCODE_A, "Horizontal", -1, Key::A},       {SDL_SCANCODE_RIGHT, "Horizontal", 1, Key::RightArrow},
      {SDL_SCANCODE_SPACE, nullptr, 0, Key::Space},     {SDL_SCANCODE_LSHIFT, nullptr, 0, Key::LeftShift},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(engine::KeyName(c.key));
    Press(c.code, true);
    EXPECT_TRUE(Input::GetKey(c.key));
    if (c.axis) {
      EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), c.value);
    }
    Press(c.code, false);
    EXPECT_FALSE(Input::GetKey(c.key));
    if (c.axis) {
      EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), 0);
    }
  }
}

TEST_F(InputMapperTest, AKeyTappedWithinOneFrameStillWentDownOnceAndKeysHideTheTouchPadsUntilATouch) {
  EXPECT_FALSE(mapper.touchControlsHidden());
  mapper.Handle(KeyEvent(SDL_SCANCODE_TAB, true));
  mapper.Handle(KeyEvent(SDL_SCANCODE_TAB, false));
  mapper.Update();
  EXPECT_TRUE(mapper.WentDown(Key::Tab));
  EXPECT_TRUE(mapper.touchControlsHidden());
  mapper.Update();
  EXPECT_FALSE(mapper.WentDown(Key::Tab)) << "once";
  mapper.Handle(MouseButton(10, 10, true));
  EXPECT_FALSE(mapper.touchControlsHidden()) << "a touch brings the pads back";
  mapper.Handle(MouseButton(10, 10, false));
}

TEST_F(InputMapperTest, HotkeysPressTheFirstShownControlAndAHeldToggleFollowsTheKey) {
  auto* pauseObject = engine::GameObject::Create("Pause");
  auto* pause = pauseObject->AddComponent<engine::Button>();
  auto* resume = engine::GameObject::Create("Resume")->AddComponent<engine::Button>();
  auto* horn = engine::GameObject::Create("Horn")->AddComponent<engine::Toggle>();
  horn->SetIsOnWithoutNotify(false);
  int paused = 0, resumed = 0;
  std::vector<bool> hornStates;
  pause->AddListener([&] { ++paused; });
  resume->AddListener([&] { ++resumed; });
  horn->AddListener([&](bool on) { hornStates.push_back(on); });
  mapper.SetHotkeys({{Key::P, {"/Pause", "/Resume"}, false}, {Key::H, {"/Horn"}, true}});

  Press(SDL_SCANCODE_P, true);
  Press(SDL_SCANCODE_P, false);
  EXPECT_EQ(paused, 1) << "once per press, not on release";
  pauseObject->SetActive(false);
  Press(SDL_SCANCODE_P, true);
  EXPECT_EQ(resumed, 1) << "the hidden control is passed over";
  mapper.Handle(KeyEvent(SDL_SCANCODE_P, true));  // a key repeat
  mapper.Update();
  EXPECT_EQ(resumed, 1);
  Press(SDL_SCANCODE_P, false);
  resume->interactable = false;
  Press(SDL_SCANCODE_P, true);
  EXPECT_EQ(resumed, 1) << "a control that cannot be pressed is passed over";

  Press(SDL_SCANCODE_H, true);
  Press(SDL_SCANCODE_H, false);
  EXPECT_EQ(hornStates, (std::vector<bool>{true, false}));
}

TEST_F(InputMapperTest, AClickIsATapAtTheInterfacePointUnlessTheOverlayTakesIt) {
  mapper.SetViewport(2, 100);  // window units are half the interface's; 100 units tall
  mapper.Handle(MouseButton(10, 30, true));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, engine::Vec2(20, 140));
  EXPECT_TRUE(Input::GetMouseButton(0)) << "the finger drives the pointer";
  mapper.Handle(MouseButton(10, 30, false));
  for (int i = 0; i < 2; ++i) {
    Input::BeginFrame();
    world.RunFrame(1.0 / 60);
  }
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);

  mapper.SetOverlayHitTest([](engine::Vec2 p) { return p.x < 50; });
  mapper.Handle(MouseButton(10, 30, true));
  EXPECT_EQ(Input::touchCount(), 0);
  const auto click = mapper.TakeOverlayClick();
  ASSERT_TRUE(click);
  EXPECT_EQ(*click, engine::Vec2(20, 140));
  EXPECT_FALSE(mapper.TakeOverlayClick());
}

}  // namespace
}  // namespace torvane::frontend
