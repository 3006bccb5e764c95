// Moving the focus through a screen without a pointer: what can take it, where each key takes
// it, and what Enter and Esc press.
#include "engine/ui/focus_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/screen.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace torvane::engine {
namespace {

// Lays out real buttons on a screen of fixed size and reads back two things: which one has the
// focus, and which were pressed, in order.
class FocusNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::SetSize(1280, 720); }
  // The screen size is static state that outlives the fixture, so it is put back for the tests
  // that follow.
  void TearDown() override { Screen::Reset(); }

  /// A pressable button centred at (x, y) screen units that counts its presses.
  GameObject* Add(const std::string& name, float x, float y, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform());
    auto* r = o->AddComponent<RectTransform>();
    // With both anchors on one corner, sizeDelta is the full size and anchoredPosition is measured
    // from that corner, y pointing up.
    r->anchorMin = r->anchorMax = {0, 0};
    r->sizeDelta = {100, 60};
    r->anchoredPosition = {x, y};
    o->AddComponent<Image>();
    // The name is captured by copy because the listener outlives this call's reference parameter.
    o->AddComponent<Button>()->AddListener([this, name] { pressed += name + " "; });
    return o;
  }
  std::string FocusName() const {
    Component* c = FocusNavigation::Focused();
    return c ? c->gameObject()->name() : "(none)";
  }

  World world;
  std::string pressed;
};

TEST_F(FocusNavigationTest, ArrowsGoToTheNearestControlThatWayAndTabGoesInReadingOrder) {
  // A grid:   A   B
  //           C   D      and E far to the lower right.
  Add("C", 200, 300);
  // Added in the order C, A, D, B, so creation order cannot pass for reading order.
  Add("A", 200, 500);
  Add("D", 600, 300);
  Add("B", 600, 500);
  Add("E", 1100, 80);
  using D = FocusNavigation::Direction;
  FocusNavigation::Move(D::Down);
  EXPECT_EQ(FocusName(), "A") << "the first move focuses the first control in reading order";
  struct Step {
    D way;
    const char* lands;
  };
  // Each row starts where the last one landed, beginning at A. The final Down goes from D (600,
  // 300) to E (1100, 80), which lies below but well off to the side.
  const Step steps[] = {{D::Right, "B"}, {D::Down, "D"}, {D::Left, "C"}, {D::Left, "C"} /* nothing further */,
                        {D::Up, "A"},    {D::Down, "C"}, {D::Right, "D"}, {D::Down, "E"}};
  for (const Step& s : steps) {
    FocusNavigation::Move(s.way);
    EXPECT_EQ(FocusName(), s.lands);
  }
  FocusNavigation::Clear();
  std::string order;
  // Six steps over five controls, so the last one wraps from E back to A; the backward step after
  // it wraps from A to E.
  for (int i = 0; i < 6; ++i) {
    FocusNavigation::Step(1);
    order += FocusName();
  }
  EXPECT_EQ(order, "ABCDEA");
  FocusNavigation::Step(-1);
  EXPECT_EQ(FocusName(), "E");
}

TEST_F(FocusNavigationTest, OnlyControlsWithinReachTakeTheFocusAndItGoesWithThem) {
  GameObject* play = Add("Play", 300, 300);
  Add("Settings", 800, 300)->GetComponent<Button>()->interactable = false;
  GameObject* hidden = Add("Hidden", 300, 100);
  hidden->SetActive(false);
  FocusNavigation::Step(1);
  EXPECT_EQ(FocusName(), "Play");
  FocusNavigation::Step(1);
  // With one stop left, stepping on comes round to Play again.
  EXPECT_EQ(FocusName(), "Play") << "neither a disabled nor a hidden control is a stop";

  // A popup over the screen takes the screen's controls out of reach.
  GameObject* popup = GameObject::Create("Popup");
  auto* r = popup->AddComponent<RectTransform>();
  // Anchors at opposite corners with no extra size stretch the popup over the whole screen.
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  popup->AddComponent<Image>();
  // Nothing was called to drop the focus: Play loses it merely by being covered.
  EXPECT_EQ(FocusName(), "(none)");
  Add("No", 500, 400, popup);
  Add("Yes", 700, 400, popup);
  EXPECT_EQ(FocusNavigation::Candidates().size(), 2u);
  // Both buttons share a height, so reading order goes by x, and No at 500 comes before Yes at
  // 700.
  FocusNavigation::Step(1);
  EXPECT_EQ(FocusName(), "No");
  EXPECT_TRUE(FocusNavigation::Submit());
  EXPECT_EQ(pressed, "No ");
  popup->SetActive(false);
  FocusNavigation::Step(1);
  EXPECT_EQ(FocusName(), "Play");
  play->SetActive(false);
  EXPECT_EQ(FocusName(), "(none)");
  // With Play hidden there is no focus, and Submit reports that it pressed nothing.
  EXPECT_FALSE(FocusNavigation::Submit());
}

TEST_F(FocusNavigationTest, LosingTheWindowsFocusPressesPauseOnlyWhileItCanBeReached) {
  GameObject* controls = GameObject::Create("Controls");
  Add("Pause", 1200, 600, controls);
  // The control is named by its full path from the root, parent included.
  const std::vector<std::string> pause = {"/Controls/Pause"};
  EXPECT_TRUE(FocusNavigation::PressReachable(pause));
  EXPECT_EQ(pressed, "Pause ");
  // The pause popup now covers the screen: a second focus loss leaves it as it is.
  GameObject* popup = Add("PopupPause", 640, 360);
  // Centred at (640, 360), this size covers the screen from corner to corner, Pause at (1200, 600)
  // included.
  popup->GetComponent<RectTransform>()->sizeDelta = {1280, 720};
  EXPECT_FALSE(FocusNavigation::PressReachable(pause));
  // A path that names no object is refused in the same way, and the unchanged record below shows
  // that neither call pressed anything.
  EXPECT_FALSE(FocusNavigation::PressReachable({"/Menu/Pause"}));
  EXPECT_EQ(pressed, "Pause ");
}

TEST_F(FocusNavigationTest, EscapePressesTheTopmostControlThatBacksOut) {
  Add("Exit", 100, 650);
  EXPECT_TRUE(FocusNavigation::Cancel());
  EXPECT_EQ(pressed, "Exit ") << "with nothing else to back out of, Esc asks to leave";
  pressed.clear();
  Add("Back", 100, 500);
  Add("Play", 300, 300);
  // Exit, Back and Play are all in reach now, and Back is chosen over Exit.
  EXPECT_TRUE(FocusNavigation::Cancel());
  EXPECT_EQ(pressed, "Back ");
  pressed.clear();
  GameObject* popup = Add("Window", 640, 360);
  popup->GetComponent<RectTransform>()->sizeDelta = {1280, 720};
  // The window fills the screen, so its lower left corner is the screen's and (640, 360) is still
  // the centre.
  Add("Close", 640, 360, popup)->GetComponent<RectTransform>();
  EXPECT_TRUE(FocusNavigation::Cancel());
  EXPECT_EQ(pressed, "Close ") << "the screen's Back is under the popup";
}

}  // namespace
}  // namespace torvane::engine
