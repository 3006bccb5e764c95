/*
 * Feeds simulated touches, direct presses, tilt and key states to the on-screen driving controls
 * and checks the record that PlayerControls::Sample builds from them. Touches go through Input and
 * reach a button or the wheel when Frames runs, while presses, tilt and keys show in Sample with
 * no frame in between. Input and the screen size are static state shared between tests, so the
 * fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"

#include <string>

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/vehicles/dashboard.h"
#include "platform/vehicles/dashboard_button.h"
#include "platform/vehicles/player_controls.h"
#include "platform/vehicles/steering_wheel.h"

namespace torvane::platform {
namespace {

using engine::GameObject;
using engine::Input;
using engine::Vec2;

/// The driving controls of a scene on a 1280 x 720 screen, each element centred where it is named.
class DashboardTest : public ::testing::Test {
 protected:
  // The world member is already constructed when this body runs, which the objects created here
  // depend on. Input is reset first so no finger or key from an earlier test is still down.
  DashboardTest() {
    Input::Reset();
    engine::Screen::SetSize(1280, 720);
    GameObject* root = GameObject::Create("Dashboard");
    dash = root->AddComponent<Dashboard>();
    dash->gasButton = Control<DashboardButton>(root, "Gas", {1180, 120});
    dash->brakeButton = Control<DashboardButton>(root, "Brake", {1020, 100});
    dash->leftButton = Control<DashboardButton>(root, "Left", {100, 100});
    dash->rightButton = Control<DashboardButton>(root, "Right", {260, 100});
    dash->nitrousButton = Control<DashboardButton>(root, "Nitrous", {1180, 300});
    dash->handbrakeButton = Control<DashboardButton>(root, "Handbrake", {1020, 260});
    dash->steeringWheel = Control<SteeringWheel>(root, "Wheel", {200, 200}, {240, 240});
  }
  ~DashboardTest() override {
    Input::Reset();
    engine::Screen::Reset();
    torvane::test_support::TestRun::Current().Relaunch();
  }

  // Both anchors sit at {0, 0}, so the centre given here is also the point to touch: gas is placed
  // at {1180, 120} and pressed by a touch at {1180, 120}.
  template <class T>
  T* Control(GameObject* parent, const std::string& name, Vec2 centre, Vec2 size = {120, 120}) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    auto* r = o->AddComponent<engine::RectTransform>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->sizeDelta = size;
    r->anchoredPosition = centre;
    o->AddComponent<engine::Image>();
    return o->AddComponent<T>();
  }
  // Input must begin its frame before the world runs, so the components see the touches set since
  // the last frame. Thirty frames make half a second.
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      Input::BeginFrame(1.0 / 60);
      world.RunFrame(1.0 / 60);
    }
  }

  engine::World world;
  Dashboard* dash = nullptr;
};

TEST_F(DashboardTest, TheMobileControlModeDecidesWhatSteersAndWhichControlsShow) {
  struct Case {
    MobileControlMode mode;
    bool buttonsShown, wheelShown;
    float steer;  // with the right button held, the device tilted -0.5 and the wheel turned right
  } cases[] = {
      {MobileControlMode::TouchScreen, true, false, 1},
      {MobileControlMode::SteeringWheel, false, true, 0.5f},
      {MobileControlMode::Gyroscope, false, false, -0.5f},
  };
  for (const Case& c : cases) {
    MobileControl::SetMode(c.mode);
    // One frame lets the new mode switch the elements on or off before their active flags are
    // read.
    Frames();
    EXPECT_EQ(dash->leftButton->gameObject()->activeSelf(), c.buttonsShown);
    EXPECT_EQ(dash->rightButton->gameObject()->activeSelf(), c.buttonsShown);
    EXPECT_EQ(dash->steeringWheel->gameObject()->activeSelf(), c.wheelShown);

    // The button and the tilt are set in each mode, so a source that the mode should ignore would
    // spoil the expected steer.
    dash->rightButton->Press();
    MobileControl::SetTilt(-0.5f);
    if (c.wheelShown) {
      // a quarter turn clockwise of the finger about the wheel's centre: from its top to its right
      Input::TouchBegin(1, {200, 300});
      Frames();
      for (int i = 1; i <= 10; ++i) {
        // The angle falls from a quarter turn to zero in ten steps of 9 degrees: halfway the
        // finger is near {270.7, 270.7}, at the end at {300, 200}.
        const float a = 1.5708f * (1 - i / 10.0f);
        Input::TouchMove(1, {200 + 100 * std::cos(a), 200 + 100 * std::sin(a)});
        Frames();
      }
      EXPECT_NEAR(dash->steeringWheel->angle(), 90, 1);
      // With this limit a wheel at 90 degrees steers 90 / 180 = 0.5, the value in the table.
      dash->steeringWheel->maxAngle = 180;
    }
    EXPECT_NEAR(PlayerControls::Sample().steer, c.steer, 0.01f) << static_cast<int>(c.mode);
    dash->rightButton->Release();
    if (c.wheelShown) {
      Input::TouchEnd(1, {300, 200});
      Frames(30);
      EXPECT_EQ(dash->steeringWheel->angle(), 0) << "a released wheel turns back to straight";
    }
  }
}

TEST_F(DashboardTest, AFingerHoldsAButtonUntilItLiftsOrSlidesOff) {
  GameObject* brakeLight = GameObject::Create("Brake Light");
  brakeLight->SetActive(false);
  DashboardButton* brake = dash->brakeButton.get();
  // The three lists run in parallel: entry 0 of each together describes one call, SetActive on the
  // brake light with true.
  brake->onPressTargets = {brakeLight};
  brake->onPressMethods = {"GameObject.SetActive"};
  brake->onPressArguments = {"true"};
  brake->onReleaseTargets = {brakeLight};
  brake->onReleaseMethods = {"GameObject.SetActive"};
  brake->onReleaseArguments = {"false"};
  int presses = 0, releases = 0;
  brake->AddPressListener([&] { ++presses; });
  brake->AddReleaseListener([&] { ++releases; });

  Input::TouchBegin(3, {1020, 100});
  Input::TouchBegin(4, {1180, 120});  // gas with another finger
  Frames(10);
  EXPECT_TRUE(brake->pressed());
  EXPECT_TRUE(brakeLight->activeSelf());
  EXPECT_EQ(presses, 1) << "one press however long it is held";
  const VehicleInput in = PlayerControls::Sample();
  EXPECT_EQ(in.brake, 1);
  EXPECT_EQ(in.throttle, 1);

  // The finger stays down but leaves the button, which spans 960 to 1080 across and 40 to 160 up.
  // Finger 4 has not moved, so gas must stay pressed.
  Input::TouchMove(3, {700, 400});  // slides off
  Frames();
  EXPECT_FALSE(brake->pressed());
  EXPECT_FALSE(brakeLight->activeSelf());
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(dash->gasButton->pressed());

  Input::TouchEnd(4, {1180, 120});
  Frames(2);
  EXPECT_FALSE(dash->gasButton->pressed());
  // Comparing with a default record catches any control left on, not just the two used here.
  EXPECT_EQ(PlayerControls::Sample(), VehicleInput{});
}

TEST_F(DashboardTest, KeyboardAndDashboardCombineIntoOneRecord) {
  Input::SetKey(engine::Key::W, true);
  Input::SetKey(engine::Key::D, true);
  Input::SetKey(engine::Key::LeftShift, true);
  dash->handbrakeButton->Press();
  dash->leftButton->Press();
  const VehicleInput in = PlayerControls::Sample();
  EXPECT_EQ(in.throttle, 1);
  EXPECT_EQ(in.boost, 1);
  EXPECT_TRUE(in.handbrake);
  // D gives +1 and the left button -1, so the sum is 0.
  EXPECT_EQ(in.steer, 0) << "right key and left button cancel out";

  // The handbrake button gets no Release call, so only hiding the dashboard can clear the
  // handbrake.
  dash->gameObject()->SetActive(false);
  EXPECT_FALSE(PlayerControls::Sample().handbrake) << "a hidden dashboard holds nothing";
}

}  // namespace
}  // namespace torvane::platform
