// A new player's guidance: the vehicle show, the stage switches of single buttons and panels,
// the delayed button pair, the self-closing alert and the press effect.
#include "tests/game/menu_fixture.h"

#include "game/menu/button_scaler.h"
#include "game/menu/disable_panel.h"
#include "game/menu/disbale_uiftu.h"
#include "game/menu/interectable_button.h"
#include "game/menu/interectable_ftue.h"
#include "game/menu/show_cars_ftue.h"

namespace torvane::game::menu_test {
namespace {

class FirstTimeGuidanceTest : public MenuTest {
 protected:
  /// An inactive object, so fields can be set before its components wake.
  static GameObject* Inactive(const std::string& name, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform());
    o->SetActive(false);
    return o;
  }

  // Builds a show with the given number of active entries, on a holder that stays inactive until
  // the test opens it. Each entry also goes into the fixture's cars list, which OnShow reads by
  // index, so a test calls this once.
  ShowCarsFTUE* MakeShow(int entries) {
    GameObject* holder = Inactive("Show");
    auto* show = holder->AddComponent<ShowCarsFTUE>();
    for (int i = 0; i < entries; ++i) {
      GameObject* car = GameObject::Create("Entry" + std::to_string(i));
      show->cars.emplace_back(car);
      cars.push_back(car);
    }
    // The select button's object starts inactive, so finding it active later proves that the show
    // revealed it.
    GameObject* select = Inactive("Select");
    show->SelectCar = select->AddComponent<engine::Button>();
    return show;
  }
  // Returns the index of the active entry, or -1 when none is active. Two active entries fail the
  // test here, so a caller that compares one index also checks that the others are hidden.
  int OnShow() const {
    int shown = -1;
    for (std::size_t i = 0; i < cars.size(); ++i)
      if (cars[i]->activeSelf()) {
        EXPECT_EQ(shown, -1) << "two entries on show";
        shown = static_cast<int>(i);
      }
    return shown;
  }

  /// Frames of a binary-exact length, so that waits of whole seconds end on a frame and the
  /// show's steps do not drift.
  void Run(double seconds) { RunFor(seconds, 1.0 / 64); }

  std::vector<GameObject*> cars;
};

// Entries change every 2 s, so entry 14 is due at 14 × 2 = 28 s. The waits add up to 27.85 s,
// where entry 13 is still on show and the button hidden, and then to 28.15 s, just past the
// change.
TEST_F(FirstTimeGuidanceTest, AShowOfFifteenRevealsTheSelectButtonAt28SecondsWithEntry14OnShow) {
  ShowCarsFTUE* show = MakeShow(15);
  show->gameObject()->SetActive(true);
  EXPECT_EQ(OnShow(), 0);
  Run(2.05);
  EXPECT_EQ(OnShow(), 1);
  Run(25.8);
  EXPECT_EQ(OnShow(), 13);
  EXPECT_FALSE(show->SelectCar->gameObject()->activeSelf());
  Run(0.3);
  EXPECT_TRUE(show->SelectCar->gameObject()->activeSelf());
  EXPECT_EQ(OnShow(), 14);
  // Ten more seconds would be five more steps; the index staying at 14 shows that the show has
  // ended on its last entry.
  Run(10);
  EXPECT_EQ(OnShow(), 14);
  EXPECT_EQ(show->currentCarIndex, 14);
}

// With fourteen entries, 14 × 2 = 28 s brings the show back to entry 0. After about 60 s, more
// than two full rounds, the select button is still hidden.
TEST_F(FirstTimeGuidanceTest, AShowOfFourteenCyclesWithoutEnd) {
  ShowCarsFTUE* show = MakeShow(14);
  show->gameObject()->SetActive(true);
  Run(28.1);
  EXPECT_EQ(OnShow(), 0);
  Run(32);
  EXPECT_FALSE(show->SelectCar->gameObject()->activeSelf());
}

TEST_F(FirstTimeGuidanceTest, AReopenedShowGoesOnFromTheCurrentEntry) {
  ShowCarsFTUE* show = MakeShow(15);
  show->gameObject()->SetActive(true);
  // Two steps of 2 s put entry 2 on show before the object is switched off. The 6 s spent closed
  // would be three steps if the show kept running, yet the index must stay at 2.
  Run(4.05);
  show->gameObject()->SetActive(false);
  Run(6);
  EXPECT_EQ(show->currentCarIndex, 2);
  show->gameObject()->SetActive(true);
  EXPECT_EQ(OnShow(), 2);
  // The wait for entry 3 starts afresh at the reopening, so it takes another full 2 s.
  Run(2.05);
  EXPECT_EQ(OnShow(), 3);
  show->ResetCars();
  EXPECT_EQ(OnShow(), 0);
  show->HideAllCars();
  EXPECT_EQ(OnShow(), -1);
}

struct SwitchCase {
  int stage;
  bool flag;
  bool expected;  // the element's state after the switch's object wakes (it starts true)
};

class StageSwitchTest : public FirstTimeGuidanceTest, public ::testing::WithParamInterface<SwitchCase> {};

// Both switches sit on one holder and get the same flag, one acting on the button's interactable
// state and the other on the target's active state. Their fields are filled in before the holder
// is activated, because waking is when they act.
TEST_P(StageSwitchTest, OnlyTheFirstStageSetsTheButtonAndTheElement) {
  const SwitchCase c = GetParam();
  PlayerPrefs::SetInt("GameSession", c.stage);
  GameObject* holder = Inactive("Switches");
  GameObject* target = GameObject::Create("Target");
  auto* button = target->AddComponent<engine::Button>();
  auto* clickable = holder->AddComponent<InterectableFTUE>();
  clickable->isClickbale = c.flag;
  clickable->uiElementsButton = button;
  auto* visible = holder->AddComponent<DisbaleUIFTU>();
  visible->isEnable = c.flag;
  visible->uiElement = target;
  holder->SetActive(true);
  EXPECT_EQ(button->interactable, c.expected);
  EXPECT_EQ(target->activeSelf(), c.expected);
}

// At stage 1 the flag decides the result. The other stages, including 0, carry a false flag but
// expect true: the element keeps its starting state and the flag is ignored.
INSTANTIATE_TEST_SUITE_P(Stages, StageSwitchTest,
                         ::testing::Values(SwitchCase{1, false, false}, SwitchCase{1, true, true},
                                           SwitchCase{2, false, true}, SwitchCase{3, false, true},
                                           SwitchCase{0, false, true}));

TEST_F(FirstTimeGuidanceTest, TheButtonPairStaysDisabledForFourSecondsAfterEveryOpening) {
  GameObject* panel = Inactive("Panel");
  auto* pair = panel->AddComponent<InterectableButton>();
  auto* decline = GameObject::Create("Decline")->AddComponent<engine::Button>();
  auto* accept = GameObject::Create("Accept")->AddComponent<engine::Button>();
  // Disabled by hand for the first opening. For the second, the closing at the end of the loop
  // body must do it, which is why both buttons are checked again after the panel goes inactive.
  decline->interactable = accept->interactable = false;
  pair->decline = decline;
  pair->Accept = accept;
  for (int opening = 0; opening < 2; ++opening) {
    panel->SetActive(true);
    RunFor(3.9);
    EXPECT_FALSE(decline->interactable) << "opening " << opening;
    EXPECT_FALSE(accept->interactable);
    RunFor(0.2);
    EXPECT_TRUE(decline->interactable);
    EXPECT_TRUE(accept->interactable);
    panel->SetActive(false);
    EXPECT_FALSE(decline->interactable);
    EXPECT_FALSE(accept->interactable);
  }
  // Closed before its 4 s were up: the next opening still waits its own 4 s.
  panel->SetActive(true);
  RunFor(3);
  panel->SetActive(false);
  panel->SetActive(true);
  // By now 5 s have passed since the first opening but only 2 s since the second. A wait that
  // survived the closing would have enabled the button at 4 s.
  RunFor(2);
  EXPECT_FALSE(accept->interactable);
}

TEST_F(FirstTimeGuidanceTest, TheAlertClosesItself5Point5SecondsAfterItOpens) {
  GameObject* alert = Inactive("Alert");
  // The alert is both the object that carries the component and the panel it closes, so opening it
  // is enough to start the countdown. The checks at 5.4 s and 5.6 s enclose the 5.5 s limit.
  alert->AddComponent<DisablePanel>()->disablePanelAlert = alert;
  alert->SetActive(true);
  RunFor(5.4);
  EXPECT_TRUE(alert->activeSelf());
  RunFor(0.2);
  EXPECT_FALSE(alert->activeSelf());
}

TEST_F(FirstTimeGuidanceTest, ThePressEffectShrinksTheButtonUntilRelease) {
  GameObject* b = GameObject::Create("Button");
  auto* scaler = b->AddComponent<ButtonScaler>();
  scaler->pressedScale = 0.8f;
  scaler->OnButtonDown();
  // The press scales x and y to 0.8 and leaves z at 1; the release brings back the full size at
  // once, without a frame in between.
  EXPECT_EQ(b->transform().localScale(), engine::Vec3(0.8f, 0.8f, 1));
  scaler->OnButtonUp();
  EXPECT_EQ(b->transform().localScale(), engine::Vec3(1, 1, 1));
}

TEST_F(FirstTimeGuidanceTest, FirstTimeButtonsReportTheirSteps) {
  // The stage is stored before the menu is entered, so the menu opens for a first-time player. The
  // three events are looked up after the last click, so their order is not checked.
  PlayerPrefs::SetInt("GameSession", 1);
  Enter();
  menu.mc->onClickPlayFTUE();
  menu.mc->onClickSelectFTUE();
  menu.mc->onClickCareerFTUE();
  EXPECT_TRUE(Sent("user_play_button_ftue"));
  EXPECT_TRUE(Sent("user_select_button_ftue"));
  EXPECT_TRUE(Sent("user_career_button_ftue"));
}

}  // namespace
}  // namespace torvane::game::menu_test
