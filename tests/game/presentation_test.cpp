// The garage's orbit camera (dead zone, pitch clamp, pointer over the interface, the garage's
// panel), the one-finger turntable, and the small decorations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/anim/animator.h"
#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/world.h"
#include "game/menu/main_menu_controller.h"
#include "game/presentation/camera_movement.h"
#include "game/presentation/change_alpha.h"
#include "game/presentation/desertwindmil.h"
#include "game/presentation/destroy_object.h"
#include "game/presentation/rotate.h"
#include "game/presentation/stoppopup.h"
#include "game/presentation/texture_offset.h"
#include "game/presentation/tool_tip.h"
#include "game/presentation/touch_rotation.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Input;
using engine::Vec2;
using engine::Vec3;

class PresentationTest : public ::testing::Test {
 protected:
  // Input, screen, log and preferences are static and outlive a test, so each test starts by
  // resetting them and binding its own in-memory store.
  void SetUp() override {
    Input::Reset();
    engine::Screen::Reset();
    engine::Screen::SetSize(1280, 720);
    engine::Log::Clear();
    engine::PlayerPrefs::Bind(&store);
  }
  void TearDown() override {
    // Objects go first, while the input state and the preferences they may use are still in place.
    // The preferences are unbound before the store, a member of this fixture, is destroyed.
    world.DestroyEverything();
    Input::Reset();
    engine::Screen::Reset();
    engine::PlayerPrefs::Bind(nullptr);
  }
  /// One frame, with `feed` giving the input of this frame after the input state has aged.
  void Frame(const std::function<void()>& feed = {}) {
    // The order matters: ageing the input first turns last frame's press into a held button, then
    // feed adds this frame's events, and the world reads them last. Input fed before BeginFrame
    // would already be one frame old.
    Input::BeginFrame(1.0 / 60);
    if (feed) feed();
    world.RunFrame(1.0 / 60);
  }
  void RunFor(double seconds) {
    // The small margin absorbs rounding in the sum of many 1/60 s steps, which could otherwise add
    // one frame too many.
    const double end = world.time() + seconds - 1e-9;
    while (world.time() < end) Frame();
  }

  /// A camera orbiting a target at the origin, its start pose taken in the first frame.
  CameraMovement* Orbit(float pitch = 10) {
    GameObject* target = GameObject::Create("Target");
    GameObject* camera = GameObject::Create("Camera");
    // Kept inactive until the pitch and the target are set, because the orbit takes its starting
    // angles from the transform.
    camera->SetActive(false);
    camera->transform().SetEulerAngles({pitch, 0, 0});
    auto* orbit = camera->AddComponent<CameraMovement>();
    orbit->target = target;
    camera->SetActive(true);
    Frame();
    return orbit;
  }
  /// Presses pointer button 0 at `at`, moves it by `delta` pixels in one frame, releases it.
  void Drag(Vec2 at, Vec2 delta) {
    // Uses four frames. The pointer is placed before the press, so the jump to the starting point
    // is not part of the drag, and the movement happens while the button is held.
    Frame([&] { Input::SetMousePosition(at); });
    Frame([] { Input::SetMouseButton(0, true); });
    Frame([&] { Input::SetMousePosition(at + delta); });
    Frame([] { Input::SetMouseButton(0, false); });
  }

  engine::MemoryPreferences store;
  engine::World world;
};

struct DeadZoneCase {
  float dpi;
  float x, fromTop;
  bool inside;
};

class DeadZoneTest : public ::testing::TestWithParam<DeadZoneCase> {};

// Screen y grows upward from the bottom edge, while the cases measure from the top, hence 720 -
// fromTop. The function is static and needs no camera or world.
TEST_P(DeadZoneTest, TheTopLeftCornerScalesWithTheScreensDensityBelow200Dpi) {
  const DeadZoneCase c = GetParam();
  EXPECT_EQ(CameraMovement::InDeadZone(c.x, 720 - c.fromTop, 720, c.dpi), c.inside)
      << c.dpi << " dpi at " << c.x << ", " << c.fromTop << " from the top";
}

// From 200 dpi on, the zone is 380 by 250 pixels. At 100 dpi it is halved to 190 by 125, so 189
// across is inside and 191 is not. Densities of 0 and 0.5 get the full size instead of shrinking
// the zone to nothing.
INSTANTIATE_TEST_SUITE_P(
    Densities, DeadZoneTest,
    ::testing::Values(DeadZoneCase{400, 379, 249, true}, DeadZoneCase{400, 381, 100, false},
                      DeadZoneCase{400, 100, 251, false}, DeadZoneCase{100, 189, 124, true},
                      DeadZoneCase{100, 191, 50, false}, DeadZoneCase{100, 50, 126, false},
                      DeadZoneCase{200, 379, 249, true}, DeadZoneCase{0, 379, 249, true},
                      DeadZoneCase{0.5f, 379, 249, true}));

TEST_F(PresentationTest, ADragInTheDeadZoneDoesNotTurnTheView) {
  // 100 px from the top, moving from 200 to 300 px across: inside the 400 dpi zone only.
  for (auto [dpi, turns] : {std::pair{400.0f, false}, std::pair{100.0f, true}}) {
    engine::Screen::SetDpi(dpi);
    CameraMovement* orbit = Orbit();
    const float yaw = orbit->yaw();
    // At 400 dpi both ends of the drag are less than 380 px across, so the view stays still. At
    // 100 dpi the zone ends at 190 px and the drag starts outside it.
    Drag({200, 720 - 100}, {100, 0});
    EXPECT_EQ(orbit->yaw() != yaw, turns) << dpi << " dpi";
    // A drag far from the corner has to turn the view at either density, which shows that the
    // first result came from the zone and not from a camera that ignores input.
    Drag({600, 300}, {50, 0});
    EXPECT_GT(orbit->yaw(), yaw) << dpi << " dpi";
  }
}

TEST_F(PresentationTest, PitchStopsAt80DegreesAndYawGrowsWithoutWrap) {
  CameraMovement* orbit = Orbit();
  // Dragging down raises the pitch until it stops at 80, while the yaw keeps adding up past a full
  // turn. The second loop drags up and meets the lower limit of -20.
  for (int i = 0; i < 40; ++i) Drag({600, 200}, {400, -400});
  EXPECT_FLOAT_EQ(orbit->pitch(), 80);
  EXPECT_GT(orbit->yaw(), 360);
  // The camera sits `distance` from the target, looking at it.
  const Vec3 p = orbit->transform().position();
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), orbit->distance, 1e-3);
  for (int i = 0; i < 40; ++i) Drag({600, 200}, {0, 400});
  EXPECT_FLOAT_EQ(orbit->pitch(), -20);
}

TEST_F(PresentationTest, ADragOverTheInterfaceDoesNotTurnTheView) {
  CameraMovement* orbit = Orbit();
  // The pointer flag is the difference here: the same kind of sideways drag from this point turns
  // the view in the dead zone test.
  Input::SetPointerOverUIElement(true);
  const float yaw = orbit->yaw();
  Drag({600, 300}, {300, 0});
  EXPECT_FLOAT_EQ(orbit->yaw(), yaw);
}

// The lower limit is applied before the scroll within a frame. A distance of 0.5 is first raised
// to 2; a scroll of 0.5 then takes off 1, so a frame can end with the distance at 1.
TEST_F(PresentationTest, TheDistanceNeverGoesBelowTwoBeforeTheScroll) {
  CameraMovement* orbit = Orbit();
  orbit->distance = 0.5f;
  Frame();
  EXPECT_FLOAT_EQ(orbit->distance, 2);
  Input::AddScroll(0.5f);
  Frame();
  EXPECT_FLOAT_EQ(orbit->distance, 1);
}

TEST_F(PresentationTest, InTheGarageAPressHidesTheVehiclePanelUntilItEnds) {
  GameObject* menuObject = GameObject::Create("Menu");
  // The menu stays inactive until its panel is assigned, so it does not wake with the field empty.
  menuObject->SetActive(false);
  auto* menu = menuObject->AddComponent<MainMenuController>();
  GameObject* panel = GameObject::Create("CarSelection");
  menu->carSelectoionPanel = panel;
  menuObject->SetActive(true);
  Orbit();
  // Outside the garage a press leaves the panel alone. Inside, it is hidden in the frame of the
  // press, stays hidden while the button is held and is back in the frame of the release.
  for (bool inGarage : {false, true}) {
    menu->isInGarage = inGarage;
    Frame([] { Input::SetMouseButton(0, true); });
    EXPECT_EQ(panel->activeSelf(), !inGarage);
    Frame();
    EXPECT_EQ(panel->activeSelf(), !inGarage);
    Frame([] { Input::SetMouseButton(0, false); });
    EXPECT_TRUE(panel->activeSelf());
  }
}

// One full turn is added or taken off before the limits apply: 370 becomes 10 and -370 becomes
// -10. Angles within one turn, such as 100 or -30, go straight to the nearest limit.
TEST(ClampAngleTest, WrapsOnceThenClamps) {
  EXPECT_FLOAT_EQ(CameraMovement::ClampAngle(370, -20, 80), 10);
  EXPECT_FLOAT_EQ(CameraMovement::ClampAngle(-370, -20, 80), -10);
  EXPECT_FLOAT_EQ(CameraMovement::ClampAngle(100, -20, 80), 80);
  EXPECT_FLOAT_EQ(CameraMovement::ClampAngle(-30, -20, 80), -20);
}

TEST_F(PresentationTest, OneFingerTurnsTheTurntableAndTwoNever) {
  GameObject* table = GameObject::Create("Turntable");
  auto* turn = table->AddComponent<TouchRotation>();
  Frame([] { Input::TouchBegin(0, {100, 100}); });
  EXPECT_TRUE(turn->isRotating);
  Frame([] { Input::TouchMove(0, {130, 100}); });
  // Moving 30 px to the right turns the table by -30 degrees, which Euler angles report as 360 -
  // 30 = 330.
  EXPECT_NEAR(table->transform().eulerAngles().y, 330, 1e-3);  // -30 degrees
  Frame([] { Input::TouchEnd(0, {130, 100}); });
  // One more frame passes after the finger lifts before the flag is checked, as the ended touch is
  // still part of the previous frame.
  Frame();
  EXPECT_FALSE(turn->isRotating);

  const Vec3 before = table->transform().eulerAngles();
  // Both fingers go down in the same frame and then move 200 px together. Either alone would turn
  // the table far, so an unchanged angle shows that the number of touches decides.
  Frame([] {
    Input::TouchBegin(0, {100, 100});
    Input::TouchBegin(1, {400, 100});
  });
  Frame([] {
    Input::TouchMove(0, {300, 100});
    Input::TouchMove(1, {600, 100});
  });
  EXPECT_NEAR(table->transform().eulerAngles().y, before.y, 1e-3);
}

// Both turn at 30 degrees per second, the first about its local z axis at its default speed and
// the second about its local x axis. The tolerance leaves room for the sum of sixty frame steps.
TEST_F(PresentationTest, RotorsTurnAboutTheirOwnAxes) {
  GameObject* spinner = GameObject::Create("Spinner");
  spinner->AddComponent<rotate>();
  GameObject* mill = GameObject::Create("Mill");
  mill->AddComponent<Desertwindmil>()->rotationSpeed = 30;
  RunFor(1);
  EXPECT_NEAR(spinner->transform().localEulerAngles().z, 30, 0.05);
  EXPECT_NEAR(mill->transform().localEulerAngles().x, 30, 0.05);
}

// The offset grows by 0.5 per second along x and is not wrapped back into 0 to 1, so ten seconds
// give 5. It has to act on the mesh's own material, or the floor would not show it.
TEST_F(PresentationTest, TheTextureOffsetIsFiveAfterTenSeconds) {
  GameObject* floor = GameObject::Create("Floor");
  floor->SetActive(false);
  auto* mesh = floor->AddComponent<engine::MeshPrimitive>();
  auto* scroll = floor->AddComponent<TextureOffset>();
  floor->SetActive(true);
  RunFor(10);
  ASSERT_TRUE(scroll->material);
  EXPECT_EQ(scroll->material, mesh->material());
  EXPECT_NEAR(scroll->material->mainTextureOffset.x, 5, 0.02);
  EXPECT_FLOAT_EQ(scroll->material->mainTextureOffset.y, 0);
}

TEST_F(PresentationTest, TheFadeRisesToOneInTwoSecondsThenStartsAgain) {
  engine::Material glow;
  glow.name = "presentation_test_glow";
  glow.color = {0.2f, 0.4f, 0.6f, 1};
  auto material = engine::Materials::Register(glow);
  GameObject* o = GameObject::Create("Glow");
  auto* fade = o->AddComponent<ChangeAlpha>();
  fade->targetMaterial = material;
  // Alpha rises by 0.5 per second: 0.5 after 1 s, with the colour channels untouched. At 2.01 s it
  // has passed 1 and begun again near 0.
  RunFor(1);
  EXPECT_NEAR(material->color.a, 0.5, 0.01);
  EXPECT_FLOAT_EQ(material->color.r, 0.2f);
  RunFor(1.01);
  EXPECT_LT(fade->currentAlpha, 0.02);
}

TEST_F(PresentationTest, AFadeWithoutMaterialLogsEveryFrameAndChangesNothing) {
  GameObject* o = GameObject::Create("Glow");
  auto* fade = o->AddComponent<ChangeAlpha>();
  // Cleared after the component is added, so the count covers the three frames alone. The message
  // must appear once in each, and alpha must stay at 0.
  engine::Log::Clear();
  for (int i = 0; i < 3; ++i) Frame();
  int errors = 0;
  for (const auto& line : engine::Log::Lines()) errors += line.text == "Target material is not assigned!" ? 1 : 0;
  EXPECT_EQ(errors, 3);
  EXPECT_FLOAT_EQ(fade->currentAlpha, 0);
}

TEST_F(PresentationTest, TheTipIsHiddenAtStartUnlessToldOtherwise) {
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->AddComponent<ToolTip>();
  GameObject* kept = GameObject::Create("Kept");
  // The flag can still be changed after the component is added to an active object, because the
  // hiding happens in the first frame and not while adding.
  kept->AddComponent<ToolTip>()->m_disableOnStart = false;
  Frame();
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(kept->activeSelf());
}

TEST_F(PresentationTest, TheObjectGoesOneAndAHalfSecondsAfterStart) {
  // A Ref becomes false once its object is destroyed, so it can be tested after the object has
  // gone, where a plain pointer would dangle.
  engine::Ref<GameObject> o = GameObject::Create("Flash");
  o->AddComponent<DestroyObject>();
  RunFor(1.4);
  EXPECT_TRUE(o);
  RunFor(0.2);
  EXPECT_FALSE(o);
}

TEST_F(PresentationTest, StopPopupSwitchesTheAnimatorOff) {
  GameObject* popup = GameObject::Create("Popup");
  auto* animator = popup->AddComponent<engine::Animator>();
  // No animator is handed over: the component acts on the one attached to its own object.
  popup->AddComponent<stoppopup>()->stopPopup();
  EXPECT_FALSE(animator->enabled());
}

}  // namespace
}  // namespace torvane::game
