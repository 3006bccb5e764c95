/*
 * Feeds hand-made SDL events and a virtual pad to an InputMapper, then checks what Input, the
 * on-screen controls and the mapper report. Handle takes in an event; keys and bound controls act
 * on the next Update, while a mouse press shows in Input straight after Handle. Input's state and
 * bindings are static and so outlive a test, which is why the fixture puts them back. Bindings
 * find their controls by object path, such as /Pause.
 */
#include "frontend/input_mapper.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace torvane::frontend {
namespace {

using engine::Input;
using engine::Key;

SDL_Event KeyEvent(SDL_Scancode code, bool down) {
  // Fields not set here stay zero, key.repeat among them, so a repeated press made with this
  // helper can only be recognised by the key being down already.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

// The point is in window units with y counted down from the top, as SDL reports it.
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
  void TearDown() override {
    Input::Reset();
    // Tests replace the static bindings, so without this the next test would start with the
    // controls of the last one.
    Input::SetBindings(engine::InputBindings::Defaults());
  }
  // Runs one Update per event, so a press and a release sent through two calls are seen by
  // separate updates. It does not begin a new Input frame.
  void Press(SDL_Scancode code, bool down) {
    mapper.Handle(KeyEvent(code, down));
    mapper.Update();
  }
  // Declared before the mapper, so it is built first and destroyed last.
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
  // No bindings are set here, so these rows pin down what the bindings in force by default give. A
  // null axis marks a key that is checked as a key only.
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
    // The key is let go within its own case, so that the next one starts with the axis at rest.
    Press(c.code, false);
    EXPECT_FALSE(Input::GetKey(c.key));
    if (c.axis) {
      EXPECT_FLOAT_EQ(Input::GetAxis(c.axis), 0);
    }
  }
}

/// Bindings made in code: the controls under test and nothing else.
engine::InputBindings Controls(std::vector<engine::InputBindings::Control> controls) {
  // Only the list of controls is replaced; the rest stays at the defaults. The controller test
  // relies on this: its Vertical axis still answers to the pad although its one control is a
  // toggle.
  engine::InputBindings b = engine::InputBindings::Defaults();
  b.controls = std::move(controls);
  return b;
}

TEST_F(InputMapperTest, BoundControlsPressTheFirstShownControlAndAHeldToggleFollowsTheKey) {
  using Mode = engine::InputBindings::Mode;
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
  // A control lists its keys, its mode, the name of a condition (empty for none) and its targets
  // in order of preference. A target holds a path, then the action and value for the press and
  // those for the release. Hold uses both halves, so H sends true when it goes down and false when
  // it comes up.
  Input::SetBindings(Controls({
      {"Pause", {Key::P, Key::Escape}, Mode::Press, "", {{"/Pause", "Button.Press", "", "", ""}, {"/Resume", "Button.Press", "", "", ""}}},
      {"Horn", {Key::H}, Mode::Hold, "", {{"/Horn", "Toggle.SetIsOn", "true", "Toggle.SetIsOn", "false"}}},
  }));

  Press(SDL_SCANCODE_P, true);
  Press(SDL_SCANCODE_P, false);
  EXPECT_EQ(paused, 1) << "once per press, not on release";
  pauseObject->SetActive(false);
  // P stays down through the next few events. The control counts as one press as long as one of
  // its keys is held, so neither the repeat nor Escape fires it again.
  Press(SDL_SCANCODE_P, true);
  EXPECT_EQ(resumed, 1) << "the hidden control is passed over";
  mapper.Handle(KeyEvent(SDL_SCANCODE_P, true));  // a key repeat
  mapper.Update();
  Press(SDL_SCANCODE_ESCAPE, true);  // a second key of the same control while the first is held
  EXPECT_EQ(resumed, 1);
  Press(SDL_SCANCODE_ESCAPE, false);
  Press(SDL_SCANCODE_P, false);
  // Pause is still hidden, so with Resume not interactable the next press has no target left to
  // land on.
  resume->interactable = false;
  Press(SDL_SCANCODE_P, true);
  EXPECT_EQ(resumed, 1) << "a control that cannot be pressed is passed over";

  Press(SDL_SCANCODE_H, true);
  Press(SDL_SCANCODE_H, false);
  EXPECT_EQ(hornStates, (std::vector<bool>{true, false}));
}

TEST_F(InputMapperTest, AHeldControlIsReleasedWhereItWasPressedAndATapOnlyActsWhileItsConditionHolds) {
  using Mode = engine::InputBindings::Mode;
  std::vector<std::string> calls;
  auto* brake = engine::GameObject::Create("Brake")->AddComponent<engine::Toggle>();
  brake->SetIsOnWithoutNotify(false);
  brake->AddListener([&](bool on) { calls.push_back(on ? "down" : "up"); });
  // DriveOff and Nowhere name a condition in their fourth field. The first is registered below and
  // the second is not, which covers both a condition that is false and one that does not exist.
  Input::SetBindings(Controls({
      {"Brake", {Key::DownArrow}, Mode::Hold, "", {{"/Brake", "Toggle.SetIsOn", "true", "Toggle.SetIsOn", "false"}}},
      {"DriveOff", {Key::UpArrow}, Mode::Tap, "Waiting", {{"/Brake", "Toggle.SetIsOn", "true", "Toggle.SetIsOn", "false"}}},
      {"Nowhere", {Key::X}, Mode::Press, "NoSuchCondition", {{"/Brake", "Toggle.Press", "", "", ""}}},
  }));
  bool waiting = false;
  // The lambda reads the local by reference, so changing waiting between updates changes the
  // condition without registering it again.
  mapper.SetConditions({{"Waiting", [&] { return waiting; }}});

  Press(SDL_SCANCODE_DOWN, true);
  brake->interactable = false;  // a held control that stops taking presses still hears the release
  Press(SDL_SCANCODE_DOWN, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
  brake->interactable = true;

  calls.clear();
  Press(SDL_SCANCODE_UP, true);
  Press(SDL_SCANCODE_UP, false);
  EXPECT_TRUE(calls.empty()) << "no tap while the condition is false";
  waiting = true;
  // Only the key's press has been sent when the calls are checked, so a tap must make both halves,
  // true and false, within one Update.
  Press(SDL_SCANCODE_UP, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"})) << "pressed and released in one go";
  Press(SDL_SCANCODE_UP, false);

  // Held before the condition holds: the tap is made once, when it does.
  calls.clear();
  waiting = false;
  // The key stays down from here on. The updates with a false condition must keep the tap pending,
  // and the second update after it turns true must not repeat it.
  Press(SDL_SCANCODE_UP, true);
  mapper.Update();
  EXPECT_TRUE(calls.empty());
  waiting = true;
  mapper.Update();
  mapper.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"down", "up"}));
  Press(SDL_SCANCODE_UP, false);

  calls.clear();
  // Emptied first, so that the warning found below can only come from this press.
  engine::Log::Clear();
  Press(SDL_SCANCODE_X, true);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(engine::Log::Contains("there is no condition named NoSuchCondition"));
}

// A controller as SDL reports one: a virtual pad, so the test needs no hardware.
TEST_F(InputMapperTest, AControllersButtonsAndSticksDriveThroughTheSameBindings) {
  // Without controller support the test is skipped, not failed. From here on the subsystem is
  // running, so a later skip has to shut it down first.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << "no controller support: " << SDL_GetError();
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  if (device < 0 || !SDL_IsGameController(device)) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  }
  // This handle is the test's own, for moving the virtual buttons and axes. The mapper learns of
  // the pad only through the event below.
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr);
  SDL_Event added{};
  added.type = SDL_CONTROLLERDEVICEADDED;
  // SDL gives a device index in the added event but an instance id in the removed one, hence the
  // different value used at the end.
  added.cdevice.which = device;
  mapper.Handle(added);
  ASSERT_EQ(mapper.controllerCount(), 1u);

  using Mode = engine::InputBindings::Mode;
  std::vector<bool> brakeStates;
  auto* brake = engine::GameObject::Create("Brake")->AddComponent<engine::Toggle>();
  brake->SetIsOnWithoutNotify(false);
  brake->AddListener([&](bool on) { brakeStates.push_back(on); });
  engine::InputBindings b = Controls({{"Brake", {Key::PadB}, Mode::Hold, "",
                                       {{"/Brake", "Toggle.SetIsOn", "true", "Toggle.SetIsOn", "false"}}}});
  Input::SetBindings(b);
  // Refreshes SDL's view of the pad, then lets the mapper act. No button or axis event is passed
  // to Handle, so the mapper has to read the pad's state itself in Update.
  auto pump = [&] {
    SDL_GameControllerUpdate();
    mapper.Update();
  };

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  pump();
  EXPECT_TRUE(Input::GetKey(Key::PadB));
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -1) << "the pad's brake button brakes";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
  pump();
  EXPECT_EQ(brakeStates, (std::vector<bool>{true, false})) << "and holds the on-screen brake while it is held";

  // -16384 is half of the stick's travel, yet about -0.39 is expected and not -0.5, so the raw
  // reading is not passed straight through. The zero from GetAxisKeys shows that stick input is
  // kept apart from keys.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -16384);
  pump();
  EXPECT_NEAR(Input::GetAxisFed("Horizontal"), -0.39f, 0.05f) << "the stick steers by how far it is pushed";
  EXPECT_EQ(Input::GetAxisKeys("Horizontal"), 0);
  // Centred again before the trigger is pulled, so that only one of the two inputs is active in
  // the next check.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pump();
  EXPECT_TRUE(Input::GetKey(Key::PadRightTrigger));
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);

  // The trigger is still fully pulled when the pad goes away. The axis can fall to 0 only if the
  // mapper drops the pad's input on removal, since no release is ever sent.
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = SDL_JoystickInstanceID(pad);
  mapper.Handle(removed);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0) << "an unplugged pad lets go";
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(InputMapperTest, AKeyTappedWithinOneFrameStillWentDownOnceAndKeysHideTheTouchPadsUntilATouch) {
  EXPECT_FALSE(mapper.touchControlsHidden());
  // Both events arrive before a single Update. Looking only at the key's state at that moment
  // would miss the tap, so the mapper has to remember the press and put off the release to the
  // next Update.
  mapper.Handle(KeyEvent(SDL_SCANCODE_TAB, true));
  mapper.Handle(KeyEvent(SDL_SCANCODE_TAB, false));
  mapper.Update();
  EXPECT_TRUE(mapper.WentDown(Key::Tab));
  EXPECT_TRUE(mapper.touchControlsHidden());
  EXPECT_TRUE(Input::GetKeyDown(Key::Tab)) << "the world sees it go down";
  EXPECT_TRUE(Input::GetKey(Key::Tab)) << "held for the frame it was tapped in";
  // Starts a new Input frame, so that the key-down of the last one is over and the delayed release
  // is seen as this frame's key-up.
  Input::BeginFrame();
  mapper.Update();
  EXPECT_FALSE(mapper.WentDown(Key::Tab)) << "once";
  EXPECT_FALSE(Input::GetKey(Key::Tab)) << "and let go the frame after";
  EXPECT_TRUE(Input::GetKeyUp(Key::Tab));
  mapper.Handle(MouseButton(10, 10, true));
  EXPECT_FALSE(mapper.touchControlsHidden()) << "a touch brings the pads back";
  mapper.Handle(MouseButton(10, 10, false));
}

TEST_F(InputMapperTest, TheTouchPadsAreTheBindingsPadsByPathAndClass) {
  // Starts from empty bindings and not the defaults, so Gas is the only pad named and Brake beside
  // it must not match.
  engine::InputBindings b;
  b.touchPads = {{"Gas", "/Controls/Gas", "Button", "Button.Press", "", "Vertical+"}};
  Input::SetBindings(b);
  auto make = [](const char* name, engine::GameObject* parent, bool button) {
    engine::GameObject* o = engine::GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    if (button) o->AddComponent<engine::Button>();
    return o;
  };
  engine::GameObject* controls = make("Controls", nullptr, false);
  engine::GameObject* gas = make("Gas", controls, true);
  engine::GameObject* brake = make("Brake", controls, true);
  engine::GameObject* elsewhere = make("Gas", make("Menu", nullptr, false), true);
  // A second root named Controls gives this object the very path of the real pad, so only the lack
  // of a Button tells them apart.
  engine::GameObject* bare = make("Gas", make("Controls", nullptr, false), false);
  EXPECT_TRUE(InputMapper::IsTouchPad(*gas));
  EXPECT_FALSE(InputMapper::IsTouchPad(*brake)) << "a control the bindings do not name";
  EXPECT_FALSE(InputMapper::IsTouchPad(*elsewhere)) << "another object of the pad's name";
  EXPECT_FALSE(InputMapper::IsTouchPad(*bare)) << "the path without the pad's class";
  gas->GetComponent<engine::Button>()->SetEnabled(false);
  EXPECT_FALSE(InputMapper::IsTouchPad(*gas)) << "a switched-off pad";
}

TEST_F(InputMapperTest, AClickIsATapAtTheInterfacePointUnlessTheOverlayTakesIt) {
  mapper.SetViewport(2, 100);  // window units are half the interface's; 100 units tall
  // With a scale of 2 and a height of 100, the window point (10, 30) becomes (10 * 2, (100 - 30) *
  // 2) = (20, 140): y is flipped to count up from the bottom.
  mapper.Handle(MouseButton(10, 30, true));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, engine::Vec2(20, 140));
  EXPECT_TRUE(Input::GetMouseButton(0)) << "the finger drives the pointer";
  mapper.Handle(MouseButton(10, 30, false));
  // A released finger is not expected to vanish at once; two whole frames run before the touch
  // count must be back at 0.
  for (int i = 0; i < 2; ++i) {
    Input::BeginFrame();
    world.RunFrame(1.0 / 60);
  }
  Input::BeginFrame();
  EXPECT_EQ(Input::touchCount(), 0);

  mapper.SetOverlayHitTest([](engine::Vec2 p) { return p.x < 50; });
  // The same point has x = 20, below the overlay's limit of 50, so the press makes no touch. It is
  // kept for TakeOverlayClick, which hands it out once and then returns nothing.
  mapper.Handle(MouseButton(10, 30, true));
  EXPECT_EQ(Input::touchCount(), 0);
  const auto click = mapper.TakeOverlayClick();
  ASSERT_TRUE(click);
  EXPECT_EQ(*click, engine::Vec2(20, 140));
  EXPECT_FALSE(mapper.TakeOverlayClick());
}

}  // namespace
}  // namespace torvane::frontend
