/*
 * Drives the engine's widgets, animator, audio, input and rendering components frame by frame in a
 * small world and compares the results with expectations written out by hand. A registered test
 * component, called by button listeners, timeline events and the pause notice, appends each call
 * and its frame number to a shared list, which the tests drain and compare as text. The fixtures
 * extend a common one that resets that list, the log, input and screen, adding a canvas with a
 * button, a scroll view, timelines or a silent audio device. Frames last 0.125 s, so an expected
 * frame number is a time divided by 0.125. Log, input, screen, registries and application hooks
 * are reached through static calls, so what one test leaves there can show up in the next.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/registry/value.h"
#include "engine/anim/animation_timelines.h"
#include "engine/anim/animator.h"
#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/particle_system.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace torvane::engine {
namespace {

// Shared by Receiver and by the lambdas some tests add as code listeners, so one list shows the
// order across both kinds. It outlives a single test, which is why the fixture clears it in SetUp.
std::vector<std::string> g_received;

/// Records each operation called on it (by listeners, animation events) with the frame it came in.
class Receiver : public Component {
 public:
  // The operations differ in parameter type (none, int, float, bool, string), so binding one by
  // name also tests how a listener's or event's argument is converted for that type.
  void Hit() { Note("Hit"); }
  void Add(int n) { Note("Add " + std::to_string(n)); }
  // std::to_string prints six decimals, so an argument of 0.5 is recorded as "Scale 0.500000".
  void Scale(float f) { Note("Scale " + std::to_string(f)); }
  void Flag(bool b) { Note(std::string("Flag ") + (b ? "true" : "false")); }
  void Say(std::string s) { Note("Say " + s); }
  /// Switches the animator off from an animation event, as a popup that keeps its last pose does.
  void Freeze() {
    // Noted before the animator goes off, so the record carries the frame in which the event
    // fired.
    Note("Freeze");
    // Needs an Animator on the same object. The call comes from inside that animator's own step,
    // so disabling has to work while its events are being fired.
    GetComponent<Animator>()->SetEnabled(false);
  }
  void OnApplicationPause(bool paused) override { Note(std::string("Pause ") + (paused ? "true" : "false")); }
  static void Register(TypeBuilder<Receiver>& t) {
    // These strings are the names that listeners and events look up, as in
    // "TestComponentsReceiver.Add". Renaming one breaks the bindings written as text in the tests,
    // which no compiler checks.
    t.Op("Hit", &Receiver::Hit)
        .Op("Add", &Receiver::Add)
        .Op("Scale", &Receiver::Scale)
        .Op("Flag", &Receiver::Flag)
        .Op("Say", &Receiver::Say)
        .Op("Freeze", &Receiver::Freeze);
  }

 private:
  // The suffix is the frame count at the time of the call: "@0" means no frame has run yet, "@4"
  // means the call came during the fourth.
  void Note(const std::string& s) { g_received.push_back(s + " @" + std::to_string(Time::frameCount())); }
};
// The constant exists so that registration runs during static initialisation, before a test adds
// the component. Bindings use the name given here, not the C++ class name.
const bool kReceiverRegistered = RegisterComponent<Receiver>("TestComponentsReceiver");

// Writes a field by name through its reflected setter, the route scene data takes. Returns false
// when the type has no such field or the setter refuses the value; the setter's error text is
// dropped, so callers learn only that it failed.
bool SetField(Component& c, const std::string& field, const Value& v) {
  const FieldInfo* f = c.type()->FindField(field);
  std::string error;
  return f && f->set(c, v, error);
}

// Builds a reflected list of object references for the listener target fields. A null pointer
// becomes a reference with a default id instead of being skipped, so positions still line up with
// the method and argument lists.
Value Refs(std::initializer_list<GameObject*> objects) {
  ValueList l;
  for (GameObject* o : objects) l.push_back(Value(RefValue{o ? o->id() : ObjectId{}}));
  return Value(std::move(l));
}

// Builds the matching lists of method names and arguments. Arguments are text here, even numbers
// and booleans, because the listener converts them for the operation it calls.
Value Strings(std::initializer_list<const char*> strings) {
  ValueList l;
  for (const char* s : strings) l.push_back(Value(s));
  return Value(std::move(l));
}

// Base of the fixtures below. GoogleTest constructs a new fixture for each test, so each one
// starts with its own world at frame 0.
class EngineComponentsTest : public ::testing::Test {
 protected:
  // Derived fixtures call this first and then add their own objects, so their setup starts from an
  // empty log and a reset screen.
  void SetUp() override {
    g_received.clear();
    Log::Clear();
    Input::Reset();
    Screen::Reset();
  }
  void TearDown() override {
    Input::Reset();
    Screen::Reset();
  }
  /// One frame as the desktop loop runs it: input first, then the world.
  void Frame(double seconds = kFrame) {
    // Input gets the same time step as the world, so an injected gesture advances in step with it:
    // a 0.5 s drag moves over four frames of 0.125 s.
    Input::BeginFrame(seconds);
    world.RunFrame(seconds);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Returns the records and leaves the list empty, so a later check in the same test sees just
  // what happened since this one.
  std::vector<std::string> Take() { return std::exchange(g_received, {}); }

  static constexpr double kFrame = 0.125;  // exact in binary, so event times land on frames
  World world;
};

// ---------------------------------------------------------------- widgets: clamping

TEST_F(EngineComponentsTest, FillAmountIsClampedWhenSetThroughReflection) {
  // Covers both sides of the 0 to 1 range, a value inside it, a whole number given to a float
  // field, and NaN. NaN needs its own row because it compares false with both bounds, so a plain
  // pair of comparisons would let it through; it must end as 0.
  struct Case {
    Value in;
    float expected;
  } cases[] = {{Value(-0.5), 0}, {Value(0.25), 0.25f}, {Value(1.7), 1}, {Value(1), 1}, {Value(std::nan("")), 0}};
  auto* image = GameObject::Create("Bar")->AddComponent<Image>();
  for (const Case& c : cases) {
    ASSERT_TRUE(SetField(*image, "fillAmount", c.in)) << c.in.ToString();
    EXPECT_FLOAT_EQ(image->fillAmount(), c.expected) << c.in.ToString();
    // Reads the value back through the reflected getter too, so the stored value and the one a
    // saved scene would see must both be clamped.
    EXPECT_FLOAT_EQ(static_cast<float>(image->type()->FindField("fillAmount")->get(*image).as<double>()), c.expected);
  }
}

TEST_F(EngineComponentsTest, SliderValueStaysInItsRangeWhicheverIsSetLast) {
  // One slider runs through the rows, so each row starts from the value and range the previous one
  // left. With whole numbers on, 4.6 rounds to 5, and 0.6 in the range 0.5 to 3.5 becomes 1, which
  // is both whole and inside the range.
  struct Case {
    const char* what;
    float min, max;
    bool whole;
    float set;
    float expected;
  } cases[] = {
      {"inside", 0, 10, false, 4.5f, 4.5f},     {"below", 0, 10, false, -3, 0},
      {"above", 0, 10, false, 12, 10},          {"whole rounds", 0, 10, true, 4.6f, 5},
      {"whole clamps", 0.5f, 3.5f, true, 0.6f, 1}, {"NaN reads min", 2, 5, false, std::nanf(""), 2},
  };
  auto* slider = GameObject::Create("Health")->AddComponent<Slider>();
  for (const Case& c : cases) {
    slider->SetMinValue(c.min);
    slider->SetMaxValue(c.max);
    slider->SetWholeNumbers(c.whole);
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.what;
  }
  // A range narrowed after the value pulls the value in.
  slider->SetWholeNumbers(false);
  // 80 is valid while the maximum is 100; lowering the maximum to 50 must pull the value to 50 at
  // once, without another SetValue.
  slider->SetMinValue(0);
  slider->SetMaxValue(100);
  slider->SetValue(80);
  slider->SetMaxValue(50);
  EXPECT_FLOAT_EQ(slider->value(), 50);

  // Scene files write fields in declaration order: the range lands before the value.
  auto* fromScene = GameObject::Create("FromScene")->AddComponent<Slider>();
  // Walks the fields in their reflected order instead of naming an order here. If "value" came
  // before "maxValue", 75 would be clamped against the default maximum of 1 and the final check
  // would fail.
  for (const FieldInfo* f : fromScene->type()->AllFields()) {
    std::string error;
    if (f->name == "maxValue") f->set(*fromScene, Value(100), error);
    if (f->name == "value") f->set(*fromScene, Value(75), error);
  }
  EXPECT_FLOAT_EQ(fromScene->value(), 75);
}

TEST_F(EngineComponentsTest, SliderNotifiesOnlyRealChanges) {
  auto* slider = GameObject::Create("Bar")->AddComponent<Slider>();
  std::vector<float> seen;
  // The listener keeps a reference to the local vector, so the slider must not notify after this
  // test has returned.
  slider->AddListener([&](float v) { seen.push_back(v); });
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValue(3);  // clamps to 1
  slider->SetValue(7);  // still 1: no change
  // Changes the value from 1 to 0.2 without a call, so five writes leave two notifications: 0.5,
  // then the clamped 1.
  slider->SetValueWithoutNotify(0.2f);
  EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

// ---------------------------------------------------------------- buttons and toggles

class UiButtonTest : public EngineComponentsTest {
 protected:
  void SetUp() override {
    // The base setup must come first. The objects made after it form /Canvas/Target, /Canvas/Panel
    // and /Canvas/Play, the paths the log checks expect.
    EngineComponentsTest::SetUp();
    canvas = GameObject::Create("Canvas");
    target = GameObject::Create("Target");
    target->transform().SetParent(&canvas->transform());
    target->AddComponent<Receiver>();
    // Gets no Receiver on purpose: it serves as an object to show or hide and as a listener target
    // that lacks the named component.
    panel = GameObject::Create("Panel");
    panel->transform().SetParent(&canvas->transform());
    GameObject* b = GameObject::Create("Play");
    b->transform().SetParent(&canvas->transform());
    button = b->AddComponent<Button>();
  }
  GameObject* canvas = nullptr;
  GameObject* target = nullptr;
  GameObject* panel = nullptr;
  Button* button = nullptr;
};

TEST_F(UiButtonTest, PressRunsSceneListenersInOrderThenCodeListeners) {
  // Set the way a scene file sets them: three reflected lists.
  ASSERT_TRUE(SetField(*button, "onClickTargets", Refs({target, target, target, target})));
  // The three lists are parallel: entry 1 pairs the second target with
  // "TestComponentsReceiver.Add" and the text "4", which reaches Add as the integer 4. A list of
  // another length would shift or drop pairs.
  ASSERT_TRUE(SetField(*button, "onClickMethods",
                       Strings({"TestComponentsReceiver.Say", "TestComponentsReceiver.Add",
                                "TestComponentsReceiver.Flag", "TestComponentsReceiver.Scale"})));
  ASSERT_TRUE(SetField(*button, "onClickArguments", Strings({"first", "4", "true", "0.5"})));
  // Code listeners push straight to the list, so their records carry no frame suffix and are easy
  // to tell from the scene's.
  button->AddListener([] { g_received.push_back("code 1"); });
  button->AddListener([] { g_received.push_back("code 2"); });

  EXPECT_TRUE(button->Press());
  EXPECT_EQ(Take(), (std::vector<std::string>{"Say first @0", "Add 4 @0", "Flag true @0", "Scale 0.500000 @0", "code 1",
                                              "code 2"}));
  EXPECT_TRUE(button->Validate().empty());

  button->RemoveAllListeners();  // code listeners go, the scene's stay
  button->Press();
  // Six listeners ran before; the four set through the fields are left.
  EXPECT_EQ(Take().size(), 4u);
}

TEST_F(UiButtonTest, ButtonThatCannotBePressedRunsNothing) {
  struct Case {
    const char* what;
    bool interactable, enabled, active;
  } cases[] = {{"not interactable", false, true, true}, {"component disabled", true, false, true},
               {"object hidden", true, true, false}};
  // One scene listener and one code listener, so a blocked press is shown to hold back both kinds.
  button->AddPersistentListener(target, "TestComponentsReceiver.Hit");
  button->AddListener([] { g_received.push_back("code"); });
  for (const Case& c : cases) {
    // Each row switches off exactly one of the three conditions, so a press that gets through
    // points at the check that failed.
    button->interactable = c.interactable;
    button->SetEnabled(c.enabled);
    button->gameObject()->SetActive(c.active);
    EXPECT_FALSE(button->Press()) << c.what;
    EXPECT_TRUE(Take().empty()) << c.what;
    // Puts the conditions back so the next row fails for its own reason alone, and so the press
    // after the loop shows the same button working again.
    button->interactable = true;
    button->SetEnabled(true);
    button->gameObject()->SetActive(true);
  }
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(Take().size(), 2u);
}

TEST_F(UiButtonTest, BrokenListenersAreLoggedAndSkippedNotFatal) {
  GameObject* gone = GameObject::Create("Gone");
  // Entries count from 0. Entries 0 and 7 are good; 1 to 6 each break differently: unknown
  // operation, destroyed target, unknown class, text for an integer, no class in the name, and a
  // target without the component. The good last entry shows that the ones before it did not stop
  // the press.
  button->AddPersistentListener(target, "TestComponentsReceiver.Hit");
  button->AddPersistentListener(target, "TestComponentsReceiver.Nope");
  button->AddPersistentListener(gone, "TestComponentsReceiver.Hit");
  button->AddPersistentListener(target, "NoSuchClass.Hit");
  button->AddPersistentListener(target, "TestComponentsReceiver.Add", "lots");
  button->AddPersistentListener(target, "Hit");
  button->AddPersistentListener(panel, "TestComponentsReceiver.Hit");  // the panel has no receiver
  button->AddPersistentListener(target, "TestComponentsReceiver.Say", "still runs");
  // The target is destroyed after it was bound, so the listener holds a reference to something
  // that no longer exists. The frame that follows is also why the records below read "@1".
  Destroy(gone);
  Frame();

  EXPECT_EQ(button->Validate().size(), 6u);
  // Cleared after Validate, so the messages checked below must come from the press itself.
  Log::Clear();
  EXPECT_TRUE(button->Press());
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hit @1", "Say still runs @1"}));
  // A message names the button's path, the entry's index and the operation, so a maintainer can
  // find the faulty entry in a scene.
  EXPECT_TRUE(Log::Contains("/Canvas/Play: onClick listener 1 (TestComponentsReceiver.Nope)"));
  EXPECT_TRUE(Log::Contains("has no operation named Nope"));
  EXPECT_TRUE(Log::Contains("target object is missing"));
  EXPECT_TRUE(Log::Contains("no component class named NoSuchClass"));
  EXPECT_TRUE(Log::Contains("takes an integer, but the entry gives \"lots\""));
  EXPECT_TRUE(Log::Contains("ComponentType.Operation"));
  EXPECT_TRUE(Log::Contains("/Canvas/Panel has no TestComponentsReceiver component"));
}

TEST_F(UiButtonTest, SetActiveBindingShowsAndHidesObjects) {
  ASSERT_TRUE(SetField(*button, "onClickTargets", Refs({panel, target})));
  ASSERT_TRUE(SetField(*button, "onClickMethods", Strings({"GameObject.SetActive", "GameObject.SetActive"})));
  ASSERT_TRUE(SetField(*button, "onClickArguments", Strings({"false", "true"})));
  // Hidden beforehand so that "true" has a visible effect; the panel starts shown, so "false" has
  // one as well.
  target->SetActive(false);
  EXPECT_TRUE(button->Validate().empty());

  button->Press();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(target->activeSelf());

  // A missing or non-bool argument is not a valid show/hide binding.
  ASSERT_TRUE(SetField(*button, "onClickArguments", Strings({"", "yes"})));
  EXPECT_EQ(button->Validate().size(), 2u);
  button->Press();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_TRUE(Log::Contains("takes true or false"));
}

TEST_F(UiButtonTest, ToggleHandsItsNewStateToBoolListenersWithoutArgument) {
  auto* toggle = GameObject::Create("Music")->AddComponent<Toggle>();
  ASSERT_TRUE(SetField(*toggle, "isOn", Value(true)));  // a scene value notifies nobody
  ASSERT_TRUE(SetField(*toggle, "onValueChangedTargets", Refs({target, target})));
  ASSERT_TRUE(SetField(*toggle, "onValueChangedMethods",
                       Strings({"TestComponentsReceiver.Flag", "TestComponentsReceiver.Flag"})));
  // The first entry has no argument and receives the toggle's new state; the second has a fixed
  // "true" and gets that whatever the state. Going from on to off therefore records "Flag false"
  // and "Flag true", and going back on records "Flag true" twice.
  ASSERT_TRUE(SetField(*toggle, "onValueChangedArguments", Strings({"", "true"})));
  std::vector<bool> seen;
  toggle->AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_TRUE(toggle->Validate().empty());
  EXPECT_TRUE(Take().empty());

  toggle->Press();
  toggle->SetIsOn(false);  // unchanged: silent
  toggle->Press();
  // Two presses times two listeners make four records; the SetIsOn between them changes nothing
  // and adds none.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Flag false @0", "Flag true @0", "Flag true @0", "Flag true @0"}));
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// ---------------------------------------------------------------- scroll view

class UiScrollTest : public EngineComponentsTest {
 protected:
  void SetUp() override {
    EngineComponentsTest::SetUp();
    // A known screen size makes the layout easy to work out: the 200-pixel view lies at y 400 to
    // 600, and the content, hung from its top edge, reaches from 600 down to -400.
    Screen::SetSize(1000, 1000);
    GameObject* view = GameObject::Create("Calendar");
    auto* viewRect = view->AddComponent<RectTransform>();
    viewRect->sizeDelta = {200, 200};  // centred: y 400..600
    GameObject* content = GameObject::Create("Content");
    content->transform().SetParent(&view->transform());
    contentRect = content->AddComponent<RectTransform>();
    // Stretched across the top of the viewport, 1000 tall: ten 100-pixel cards from the top.
    contentRect->anchorMin = {0, 1};
    // With both vertical anchors at 1 and the pivot at the top, the content hangs from the
    // viewport's top edge, so its height extends downwards.
    contentRect->anchorMax = {1, 1};
    contentRect->pivot = {0.5f, 1};
    contentRect->sizeDelta = {0, 1000};
    for (int i = 0; i < 10; ++i) {
      GameObject* card = GameObject::Create("Day" + std::to_string(i + 1));
      card->transform().SetParent(&content->transform());
      auto* r = card->AddComponent<RectTransform>();
      r->anchorMin = {0, 1};
      r->anchorMax = {1, 1};
      r->pivot = {0.5f, 1};
      r->sizeDelta = {0, 100};
      // Y grows upwards, so card i starts 100 * i pixels below the content's top: card 5 covers
      // 500 to 600 pixels down.
      r->anchoredPosition = {0, -100.0f * i};
      cards.push_back(r);
    }
    scroll = view->AddComponent<ScrollRect>();
    scroll->content = contentRect;
    scroll->horizontal = false;
    // Taken once, since scrolling moves the content and leaves the view where it is.
    viewport = viewRect->WorldRect();
  }
  bool InView(const RectTransform& r) const {
    // Compares vertical edges only, with a small tolerance, because a card brought exactly to the
    // viewport's edge can miss it by a rounding error.
    const Rect e = r.WorldRect();
    return e.min.y >= viewport.min.y - 1e-3f && e.max().y <= viewport.max().y + 1e-3f;
  }
  RectTransform* contentRect = nullptr;
  std::vector<RectTransform*> cards;
  ScrollRect* scroll = nullptr;
  Rect viewport;
};

TEST_F(UiScrollTest, ScrollToBringsACardIntoViewWithTheLeastMovement) {
  // 1 is the top and 0 the bottom of an 800-pixel travel (1000 of content less 200 of view). Card
  // 5 ends 600 pixels down, so the content moves 600 - 200 = 400 and reads 1 - 400/800 = 0.5.
  // Coming from the bottom, card 2 starts 200 pixels down, which gives 1 - 200/800 = 0.75.
  struct Case {
    int from, to;
    float normalizedY;
  } cases[] = {
      {0, 0, 1},     // already visible: nothing moves
      {0, 1, 1},     // the second card fits under the first
      {0, 5, 0.5f},  // below: its bottom edge meets the viewport's
      {0, 9, 0},     // the last card: the content's bottom
      {9, 2, 0.75f}, // above: its top edge meets the viewport's
  };
  for (const Case& c : cases) {
    // Going back to the top before the "from" step gives a row the same start whatever the
    // previous one did; least movement depends on where the scroll begins.
    scroll->SetNormalizedPosition({0, 1});
    ASSERT_TRUE(scroll->ScrollTo(*cards[c.from]));
    const float startX = contentRect->WorldRect().min.x;
    ASSERT_TRUE(scroll->ScrollTo(*cards[c.to]));
    EXPECT_NEAR(scroll->normalizedPosition().y, c.normalizedY, 1e-5) << c.from << " -> " << c.to;
    EXPECT_TRUE(InView(*cards[c.to])) << c.from << " -> " << c.to;
    EXPECT_FLOAT_EQ(contentRect->WorldRect().min.x, startX);  // horizontal scrolling is off
  }

  // A list that fits the viewport stays where the layout put it.
  scroll->SetNormalizedPosition({0, 1});
  // 150 pixels of content in a 200-pixel view leave nothing to scroll. The position is compared
  // exactly, so even a small correction would fail.
  contentRect->sizeDelta = {0, 150};
  const Vec2 before = contentRect->anchoredPosition;
  ASSERT_TRUE(scroll->ScrollTo(*cards[1]));
  EXPECT_EQ(contentRect->anchoredPosition, before);
}

TEST_F(UiScrollTest, ScrollToRefusesElementsOutsideTheContent) {
  // A RectTransform outside the content's hierarchy. Both refused calls must leave the content in
  // place and say why in the log.
  auto* stranger = GameObject::Create("Elsewhere")->AddComponent<RectTransform>();
  const Vec2 before = contentRect->anchoredPosition;
  EXPECT_FALSE(scroll->ScrollTo(*stranger));
  // The content has ten children, so 42 is past the end; this call is checked through the log and
  // the unchanged position.
  scroll->ScrollToChild(42);
  EXPECT_EQ(contentRect->anchoredPosition, before);
  EXPECT_TRUE(Log::Contains("is not inside the content"));
  EXPECT_TRUE(Log::Contains("no element at child 42"));
}

// ---------------------------------------------------------------- pointer presses

TEST_F(EngineComponentsTest, TapOverAButtonPressesItUnlessSomethingCoversIt) {
  Screen::SetSize(1000, 1000);
  GameObject* canvas = GameObject::Create("Canvas");
  auto* canvasRect = canvas->AddComponent<RectTransform>();
  canvasRect->anchorMin = {0, 0};
  canvasRect->anchorMax = {1, 1};
  // With anchors at the screen's corners, a zero sizeDelta makes the canvas cover the whole 1000 x
  // 1000 screen.
  canvasRect->sizeDelta = {0, 0};
  GameObject* b = GameObject::Create("Ok");
  b->transform().SetParent(&canvas->transform());
  b->AddComponent<RectTransform>();  // 100 x 100 in the middle
  // The pointer hits graphics, so the button needs this image to be found under it.
  b->AddComponent<Image>();
  int presses = 0;
  b->AddComponent<Button>()->AddListener([&] { ++presses; });
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  Frame();

  // The button covers 450 to 550 both ways, so (500, 500) is inside. A tap takes two frames, one
  // for touching and one for lifting, which is why the press is expected after the second.
  Input::InjectTap(500, 500);
  Frame();
  EXPECT_EQ(presses, 0);  // the press lands when the finger lifts
  EXPECT_TRUE(Input::IsPointerOverUIElement());
  Frame();
  EXPECT_EQ(presses, 1);

  Input::InjectTap(100, 100);  // beside it
  // Three frames cover both phases of the tap and one idle frame, so a late press would be caught
  // too.
  Frames(3);
  EXPECT_EQ(presses, 1);
  Input::SetMousePosition({100, 100});
  EXPECT_FALSE(Input::IsPointerOverUIElement());

  GameObject* cover = GameObject::Create("Popup");  // later in the hierarchy: drawn on top
  cover->transform().SetParent(&canvas->transform());
  // Centred, it covers 300 to 700 and hides the whole button. It has an image but no button, so
  // the tap stops there and the count stays at 1.
  cover->AddComponent<RectTransform>()->sizeDelta = {400, 400};
  cover->AddComponent<Image>();
  Input::InjectTap(500, 500);
  Frames(3);
  EXPECT_EQ(presses, 1);
}

// What the pointer hits is the last catching element in hierarchy order, however the interface got
// there: checked against a walk of the whole hierarchy after each change, at points over every panel.
TEST_F(EngineComponentsTest, PointerHitsTheTopmostElementAsTheHierarchyChanges) {
  Screen::SetSize(1000, 1000);
  // The slow but plain reference answer: visit the objects in hierarchy order and let each
  // matching graphic replace the last, so the final one is the one drawn on top. Several graphics
  // on one object are taken in component order.
  auto walkTop = [](Vec2 at) {
    Graphic* top = nullptr;
    World::Current().ForEachObject([&](GameObject& o) {
      if (!o.activeInHierarchy()) return true;
      for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled() && g->raycastTarget && g->rectTransform() && g->rectTransform()->WorldRect().Contains(at)) top = g;
      return true;
    });
    return top;
  };
  auto panel = [](const char* name, GameObject* parent, Vec2 size) {
    GameObject* o = GameObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform());
    o->AddComponent<RectTransform>()->sizeDelta = size;
    o->AddComponent<Image>();
    return o;
  };
  GameObject* canvas = panel("Canvas", nullptr, {1000, 1000});
  GameObject* a = panel("A", canvas, {600, 600});
  GameObject* a1 = panel("A1", a, {200, 200});
  GameObject* b = panel("B", canvas, {400, 400});
  GameObject* c = panel("C", nullptr, {100, 100});
  // At first the panels share the centre (500, 500). That point and (460, 460) lie in all five,
  // (320, 500) in the canvas, A and B, (250, 250) in the canvas and A, and the last two in the
  // canvas alone.
  const std::vector<Vec2> points = {{500, 500}, {250, 250}, {320, 500}, {460, 460}, {10, 10}, {990, 500}};

  // The steps build on each other, so their order matters: A1 is already under B when B is hidden
  // and goes with it, and A1 is destroyed last because an earlier step still puts C under it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"as built", [] {}},
      {"B moved before A", [&] { b->transform().SetSiblingIndex(0); }},
      {"A1 moved under B", [&] { a1->transform().SetParent(&b->transform()); }},
      {"B hidden", [&] { b->SetActive(false); }},
      {"B shown", [&] { b->SetActive(true); }},
      {"A's image disabled", [&] { a->GetComponent<Image>()->SetEnabled(false); }},
      {"C stops catching", [&] { c->GetComponent<Image>()->raycastTarget = false; }},
      {"C under A1, catching", [&] {
         c->transform().SetParent(&a1->transform());
         c->GetComponent<Image>()->raycastTarget = true;
       }},
      {"a text on the canvas, after its image", [&] { canvas->AddComponent<Text>(); }},
      {"A made a root after the canvas", [&] { a->transform().SetParent(nullptr); }},
      {"A1 destroyed", [&] { Destroy(a1); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    // A frame runs before the comparison, so the check covers what the event system answers once a
    // change has gone through a frame.
    Frame();
    // RaycastTop must return the very same graphic as the walk, or null where the walk finds none.
    for (Vec2 p : points) EXPECT_EQ(EventSystem::RaycastTop(p), walkTop(p)) << what << " at " << p.x << "," << p.y;
  }
}

// ---------------------------------------------------------------- animator

class EngineAnimatorTest : public EngineComponentsTest {
 protected:
  void SetUp() override {
    EngineComponentsTest::SetUp();
    // Timelines sit in a static registry, so they are cleared before and after a test; otherwise
    // one registered elsewhere could be found by name here.
    AnimationTimelines::Clear();
    AnimationTimeline countdown;
    countdown.name = "Countdown";
    countdown.length = 1.0;
    // Listed out of time order on purpose: the events must still fire as zero, half, end.
    countdown.events = {{0.5, "Say", Value("half")}, {0.0, "Say", Value("zero")}, {1.0, "Say", Value("end")}};
    AnimationTimelines::Register(countdown);
  }
  void TearDown() override {
    AnimationTimelines::Clear();
    EngineComponentsTest::TearDown();
  }
  /// An object with a receiver and an animator playing `timeline` once activated.
  Animator* Make(const std::string& timeline, float speed = 1) {
    GameObject* o = GameObject::Create("Popup");
    // The object stays inactive until the controller and speed are set, because the animator
    // starts playing when it is activated.
    o->SetActive(false);
    o->AddComponent<Receiver>();
    auto* a = o->AddComponent<Animator>();
    a->controller = timeline;
    a->SetSpeed(speed);
    o->SetActive(true);
    return a;
  }
};

TEST_F(EngineAnimatorTest, EventsFireAtTheirTimesInScaledTime) {
  // One frame advances the animator by 0.125 * timeScale * speed. At half time scale that is
  // 0.0625 s, so the event at 0.5 s falls on frame 8 and the end on frame 16; at speed 2 they fall
  // on frames 2 and 4. The event at 0 fires in the first step that moves time.
  struct Case {
    double timeScale;
    float speed;
    std::vector<std::string> expected;  // frames are 0.125 s
  } cases[] = {
      {1, 1, {"Say zero @1", "Say half @4", "Say end @8"}},
      {0.5, 1, {"Say zero @1", "Say half @8", "Say end @16"}},
      {1, 2, {"Say zero @1", "Say half @2", "Say end @4"}},
      {0, 1, {}},  // a frozen game: not even the event at 0
  };
  for (const Case& c : cases) {
    World w;  // frame numbers count from the start of each case
    g_received.clear();
    w.SetTimeScale(c.timeScale);
    Animator* a = Make("Countdown", c.speed);
    for (int i = 0; i < 20; ++i) w.RunFrame(kFrame);
    EXPECT_EQ(Take(), c.expected) << "time scale " << c.timeScale << ", speed " << c.speed;
    // Twenty frames run past the end in each moving case, so just the frozen one is still playing.
    EXPECT_EQ(a->isPlaying(), c.timeScale == 0);
  }
}

TEST_F(EngineAnimatorTest, LoopingTimelineFiresEachPassAndUnknownOperationsAreLogged) {
  AnimationTimeline blink;
  blink.name = "Blink";
  // 0.5 s is four frames. The frame that ends one pass also starts the next, so the event at 0
  // fires again in frame 4 and not in frame 5.
  blink.length = 0.5;
  blink.loop = true;
  // One operation does not exist and the other gets text where it needs an integer. Both are
  // logged, and the loop goes on to its next "Hit".
  blink.events = {{0, "Hit", {}}, {0.25, "NoSuchStep", {}}, {0.25, "Add", Value("three")}};
  AnimationTimelines::Register(blink);
  Make("Blink");
  Frames(8);  // one second: passes start at frames 1, 4 and 8
  EXPECT_EQ(Take(), (std::vector<std::string>{"Hit @1", "Hit @4", "Hit @8"}));
  EXPECT_TRUE(Log::Contains("animation event 'NoSuchStep' at 0.25 s of 'Blink' has no receiver"));
  EXPECT_TRUE(Log::Contains("Animator on /Popup"));
  EXPECT_TRUE(Log::Contains("TestComponentsReceiver.Add takes an integer, the event gives \"three\""));
}

// However a timeline made in code is shaped, one frame fires a bounded number of its events and
// the animator keeps its place: a tiny loop full of events does not take the frame's time.
TEST_F(EngineAnimatorTest, AStepFiresABoundedNumberOfEventsAndKeepsLooping) {
  AnimationTimeline flicker;
  flicker.name = "Flicker";
  // One 0.125 s frame spans 125,000 passes of this loop; firing 4096 events in each would mean 512
  // million calls.
  flicker.length = 1e-6;
  flicker.loop = true;
  for (int i = 0; i < 4096; ++i) flicker.events.push_back({0, "Hit", {}});
  AnimationTimelines::Register(flicker);
  Animator* a = Make("Flicker");
  Frames(1);
  const std::size_t firstFrame = Take().size();
  // At least one whole pass has to fire, so the limit does not cut into a single pass, and at most
  // two may.
  EXPECT_GE(firstFrame, 4096u);
  EXPECT_LE(firstFrame, 2u * 4096u);
  Frames(1);
  EXPECT_LE(Take().size(), 2u * 4096u);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(EngineAnimatorTest, DisablingFromAnEventFreezesAndEnablingRestarts) {
  AnimationTimeline popup;
  popup.name = "PopupIn";
  popup.length = 1;
  // The event at 0.75 s would be due in frame 6, two frames after Freeze switches the animator
  // off, so its text must not appear.
  popup.events = {{0.25, "Say", Value("shown")}, {0.5, "Freeze", {}}, {0.75, "Say", Value("never")}};
  AnimationTimelines::Register(popup);
  Animator* a = Make("PopupIn");
  Frames(8);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Say shown @2", "Freeze @4"}));
  EXPECT_FALSE(a->isPlaying());
  EXPECT_DOUBLE_EQ(a->time(), 0.5);  // the last pose holds

  // Enabling starts again from 0 instead of going on from 0.5: eight frames have run, and 0.25 s
  // later is frame 10.
  a->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Say shown @10"}));
}

TEST_F(EngineAnimatorTest, TriggerSwitchesTimelineAndStaysSetUntilUsed) {
  AnimationTimeline idle;
  idle.name = "Idle";
  idle.length = 1;
  idle.loop = true;
  // Idle leaves for Open when the trigger "Open" is set, while Open goes back to Idle by itself
  // once its 0.25 s are over.
  idle.transitions = {{"Open", "Open", "", true, false}};
  AnimationTimeline open;
  open.name = "Open";
  open.length = 0.25;
  open.events = {{0, "Say", Value("opening")}};
  open.transitions = {{"Idle", "", "", true, true}};
  AnimationTimelines::Register(idle);
  AnimationTimelines::Register(open);
  Animator* a = Make("Idle");
  // No transition waits for this trigger, so setting it must not move the animator out of Idle.
  a->SetTrigger("Unused");
  Frame();
  a->SetTrigger("Open");
  Frame();
  EXPECT_EQ(a->currentTimeline(), "Open");
  // The switch happened in frame 2, so Open's event at 0 fires in frame 3. Open lasts two frames,
  // and the third gives time to be back in Idle.
  Frames(3);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Say opening @3"}));
  EXPECT_EQ(a->currentTimeline(), "Idle");  // back at the end of Open
  // An unknown name is logged and leaves the current timeline playing.
  a->Play("Missing");
  EXPECT_EQ(a->currentTimeline(), "Idle");
  EXPECT_TRUE(Log::Contains("there is no animation timeline named 'Missing'"));
}

TEST_F(EngineAnimatorTest, TimelinesLoadFromFilesAndBrokenFilesAreNamed) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("torvane_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // animator looks for it.
  std::ofstream(dir / "Countdown3.anim.json")
      << R"({"length": 0.5, "events": [{"time": 0.25, "function": "TestComponentsReceiver.Add", "argument": 3}]})";
  // Its event lies at 2 s in a timeline 1 s long. The whole timeline is refused, not just the
  // event, and the log names the file and the event.
  std::ofstream(dir / "Late.anim.json") << R"({"length": 1, "events": [{"time": 2, "function": "Hit"}]})";
  std::ofstream(dir / "Garbled.anim.json") << R"({"length": )";
  AnimationTimelines::SetDirectory(dir);

  // Nothing registers this timeline: its name leads to Countdown3.anim.json in the directory set
  // above.
  Make("Countdown3");
  Frames(3);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Add 3 @2"}));

  EXPECT_EQ(AnimationTimelines::Find("Late"), nullptr);
  EXPECT_TRUE(Log::Contains("Late.anim.json: event 0: time 2"));
  EXPECT_EQ(AnimationTimelines::Find("Garbled"), nullptr);
  EXPECT_TRUE(Log::Contains("Garbled.anim.json: not valid JSON"));
  // The directory setting is static, so it is reset before the folder is removed; later tests
  // would otherwise search a folder that is gone.
  AnimationTimelines::SetDirectory({});
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- audio

class AudioSourceTest : public EngineComponentsTest {
 protected:
  void SetUp() override {
    EngineComponentsTest::SetUp();
    // Installed before a source is made, so the sounds in these tests are recorded by this device.
    AudioDevice::SetCurrent(&device);
    AudioListener::Reset();
    AudioClips::Clear();
    // Clips are registered by name and length alone, and the length decides when a voice ends:
    // "beep" lasts four frames, "coin" two.
    AudioClips::Register("beep", 0.5);
    AudioClips::Register("coin", 0.25);
  }
  void TearDown() override {
    AudioListener::Reset();
    AudioClips::Clear();
    // The device belongs to this fixture and the world to its base, so C++ destroys the device
    // first. Without this call the sources would stop on a device that no longer exists.
    world.DestroyEverything();  // sources stop on this device before it goes
    torvane::test_support::TestRun::Current().Reinstall();
    EngineComponentsTest::TearDown();
  }
  AudioSource* Make(const std::string& clip, bool loop = false) {
    GameObject* o = GameObject::Create("Speaker");
    // Activation starts the clip, so the name and loop flag must be set while the object is still
    // inactive.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = loop;
    o->SetActive(true);  // playOnAwake
    return s;
  }
  SilentAudioDevice device;
};

TEST_F(AudioSourceTest, NonLoopingClipEndsAfterItsLengthInRealTime) {
  // 0.5 s is four frames, and the sound ends during the fourth, so it is still playing after
  // three. The count is the same at time scale 0 and 0.25 because sound runs on real time. A
  // paused listener holds the clip in place, so it still counts as playing after 20 frames.
  struct Case {
    const char* what;
    double timeScale;
    bool loop;
    bool listenerPaused;
    int playingFrames;  // frames of 0.125 s the 0.5 s clip is heard; -1 for still playing after 20
  } cases[] = {
      {"normal", 1, false, false, 3},
      {"game frozen: sound goes on", 0, false, false, 3},
      {"slow motion: sound is not slowed", 0.25, false, false, 3},
      {"looping", 1, true, false, -1},
      {"listener paused", 1, false, true, -1},
  };
  for (const Case& c : cases) {
    World w;
    // Forgets the previous row's sounds, so exactly one play can be expected from the source made
    // next.
    device.Clear();
    w.SetTimeScale(c.timeScale);
    AudioListener::SetPause(c.listenerPaused);
    AudioSource* s = Make("beep", c.loop);
    ASSERT_EQ(device.plays().size(), 1u) << c.what;
    const VoiceId voice = s->voice();
    int frames = 0;
    while (frames < 20 && s->isPlaying()) {
      w.RunFrame(kFrame);
      if (s->isPlaying()) ++frames;
    }
    EXPECT_EQ(s->isPlaying() ? -1 : frames, c.playingFrames) << c.what;
    // Source and device must agree: a voice still live after its source reports the end would be a
    // leak.
    EXPECT_EQ(device.IsVoiceLive(voice), s->isPlaying()) << c.what;
    AudioListener::SetPause(false);
  }
}

TEST_F(AudioSourceTest, OneShotsAreRecordedWithTheirVolumeAndEndOnTheirOwn) {
  AudioSource* s = Make("beep");
  // Set before the one-shots so their own volume is scaled by it: 0.8 * 0.5 = 0.4.
  s->SetVolume(0.8f);
  // Ends the clip that started on activation, so isPlaying below can show that one-shots do not
  // count as the source's clip.
  s->Stop();
  device.Clear();

  s->PlayOneShot("coin", 0.5f);
  s->SetMute(true);
  // A muted source still plays its one-shot, recorded at volume 0, so the play count includes it.
  s->PlayOneShot("coin");
  ASSERT_EQ(device.plays().size(), 2u);
  const auto& first = device.plays()[0];
  EXPECT_EQ(first.clip, "coin");
  EXPECT_EQ(first.sourcePath, "/Speaker");
  EXPECT_FLOAT_EQ(first.volume, 0.4f);
  EXPECT_TRUE(first.oneShot);
  EXPECT_FLOAT_EQ(device.plays()[1].volume, 0);
  EXPECT_FLOAT_EQ(device.VoiceVolume(first.voice), 0);  // muting silences what is already sounding
  EXPECT_FALSE(s->isPlaying());  // one-shots are not the source's clip

  // "coin" lasts 0.25 s, two frames, after which both one-shots must be gone from the source and
  // from the device.
  Frames(2);
  EXPECT_EQ(s->oneShotCount(), 0u);
  EXPECT_EQ(device.liveVoiceCount(), 0u);
}

TEST_F(AudioSourceTest, DisabledSourcesStayQuietAndUnknownClipsAreReported) {
  AudioSource* s = Make("beep");
  s->SetEnabled(false);  // the player switched sound off
  EXPECT_FALSE(s->isPlaying());
  // Drops the record of the clip that started on activation, so the list shows just what the
  // disabled source tried to play.
  device.Clear();
  s->Play();
  s->PlayOneShot("coin");
  EXPECT_TRUE(device.plays().empty());
  EXPECT_TRUE(Log::Contains("AudioSource on /Speaker: cannot play while the source is disabled"));

  s->SetEnabled(true);  // back on: playOnAwake starts the clip again
  EXPECT_EQ(device.PlayCount("beep"), 1u);
  s->clip = "missing";
  s->Play();
  EXPECT_TRUE(Log::Contains("there is no audio clip named 'missing'"));
  // The one record is the restart of "beep"; the missing clip is logged and adds none.
  EXPECT_EQ(device.plays().size(), 1u);
}

// ---------------------------------------------------------------- input

TEST_F(EngineComponentsTest, KeyAndButtonEdgesLastOneFrame) {
  // The key is set between BeginFrame and RunFrame, so its edge belongs to this frame and the next
  // BeginFrame ends it.
  Input::BeginFrame();
  Input::SetKey(Key::Space, true);
  world.RunFrame(kFrame);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  // Looking a key up by its text name must reach the same state as the enum.
  EXPECT_TRUE(Input::GetKey("space"));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  Input::SetKey(Key::Space, false);  // fed between frames, before the next BeginFrame
  // The release came before this frame's BeginFrame, which must keep it for the coming frame
  // instead of clearing it with the old edges.
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_FALSE(Input::GetKey(Key::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(Key::Space));

  // A click inside one frame shows both edges in that frame.
  Input::BeginFrame();
  Input::SetMouseButton(1, true);
  // The button is already up when the frame is read, so a test on the held state alone would miss
  // the click.
  Input::SetMouseButton(1, false);
  world.RunFrame(kFrame);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_FALSE(Input::GetMouseButton(1));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButtonUp(1));

  // An unknown key reads as not held and an unknown axis as 0; each leaves a message that names
  // it.
  EXPECT_FALSE(Input::GetKey("warp drive"));
  EXPECT_EQ(Input::GetAxis("Warp"), 0);
  EXPECT_TRUE(Log::Contains("no key named 'warp drive'"));
  EXPECT_TRUE(Log::Contains("axis 'Warp' is not set up"));
}

TEST_F(EngineComponentsTest, TapShowsEveryPhaseOnceAndDrivesTheSimulatedPointer) {
  Input::InjectTap(10, 20);
  // One row for each frame: touching, lifting, then nothing. In the last row the phase is just a
  // filler, since it is not checked when there are no touches. Mouse button 0 follows the touch,
  // with the press and release edges one frame apart.
  struct Step {
    int touches;
    TouchPhase phase;
    bool mouseDown, mouseHeld, mouseUp;
  } steps[] = {
      {1, TouchPhase::Began, true, true, false},
      {1, TouchPhase::Ended, false, false, true},
      {0, TouchPhase::Began, false, false, false},
  };
  int frame = 0;
  for (const Step& s : steps) {
    Frame();
    ++frame;
    ASSERT_EQ(Input::touchCount(), s.touches) << "frame " << frame;
    if (s.touches) {
      EXPECT_EQ(Input::GetTouch(0).phase, s.phase) << "frame " << frame;
      EXPECT_EQ(Input::GetTouch(0).position, Vec2(10, 20));
    }
    EXPECT_EQ(Input::GetMouseButtonDown(0), s.mouseDown) << "frame " << frame;
    EXPECT_EQ(Input::GetMouseButton(0), s.mouseHeld) << "frame " << frame;
    EXPECT_EQ(Input::GetMouseButtonUp(0), s.mouseUp) << "frame " << frame;
  }
  // The pointer stays where the tap was after the touch has ended.
  EXPECT_EQ(Input::mousePosition(), Vec2(10, 20));
}

TEST_F(EngineComponentsTest, DragMovesAlongTheLineOverItsTimeThenEnds) {
  Input::InjectDrag({0, 0}, {100, 40}, 0.5);
  std::vector<TouchPhase> phases;
  Vec2 travelled{0, 0};
  float mouseX = 0;
  // Eight frames are more than the gesture needs; the limit makes a drag that does not end fail
  // the checks below instead of looping forever.
  for (int i = 0; i < 8; ++i) {
    Frame();
    if (Input::touchCount() == 0) break;
    const Touch t = Input::GetTouch(0);
    phases.push_back(t.phase);
    // Adding up the steps shows that no part of the way is lost or counted twice, whatever the
    // single steps are.
    travelled += t.deltaPosition;
    mouseX += Input::GetAxis("Mouse X");
  }
  using P = TouchPhase;
  // 0.5 s is four frames of movement, between one that begins the touch and one that ends it.
  EXPECT_EQ(phases, (std::vector<P>{P::Began, P::Moved, P::Moved, P::Moved, P::Moved, P::Ended}));
  EXPECT_EQ(travelled, Vec2(100, 40));
  EXPECT_FLOAT_EQ(mouseX, 100 * Input::kMouseAxisPerPixel);
  EXPECT_FALSE(Input::gestureActive());
  EXPECT_EQ(Input::touchCount(), 0);
}

// ---------------------------------------------------------------- render state and application

TEST_F(EngineComponentsTest, ParticlesOutliveTheirEmissionAndFreezeWithTheGame) {
  GameObject* o = GameObject::Create("Sparks");
  // The emitter starts when activated, so it is set up while inactive; the burst of 3 is there at
  // once, before a frame has run.
  o->SetActive(false);
  auto* p = o->AddComponent<ParticleSystem>();
  p->loop = false;
  p->duration = 1;
  p->emissionRate = 8;
  p->startLifetime = 0.5f;
  p->burstCount = 3;
  o->SetActive(true);
  EXPECT_EQ(p->particleCount(), 3);
  // Eight frames are the full second of emission. Particles live 0.5 s, so those from the last
  // four frames are still there when emission stops.
  Frames(8);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_TRUE(p->IsAlive());  // the last emitted are still in flight

  // The game is frozen while particles are in flight, so both the count and a position can be
  // compared before and after.
  world.SetTimeScale(0);
  const int frozen = p->particleCount();
  const Vec3 at = p->particles().front().position;
  Frames(10);
  EXPECT_EQ(p->particleCount(), frozen);
  EXPECT_EQ(p->particles().front().position, at);

  world.SetTimeScale(1);
  // Four frames are 0.5 s, one full lifetime, so even the last particle is gone and the system
  // counts as finished.
  Frames(4);
  EXPECT_FALSE(p->IsAlive());
  p->Play();
  EXPECT_TRUE(p->isPlaying());
}

TEST_F(EngineComponentsTest, OwnMaterialCopyLeavesTheSharedOneAlone) {
  // The material registry is static, so it is cleared here and again at the end.
  Materials::Clear();
  Material road;
  road.name = "road";
  road.color = {0.5f, 0.5f, 0.5f, 1};
  Materials::Register(road);
  auto* a = GameObject::Create("A")->AddComponent<MeshPrimitive>();
  auto* b = GameObject::Create("B")->AddComponent<MeshPrimitive>();
  a->materialName = b->materialName = "road";

  // Asking for material() gives this mesh its own copy, and its sharedMaterial() returns that copy
  // from then on. The other mesh and the registered "road" must keep their offset and alpha.
  auto own = a->material();
  own->mainTextureOffset = {0.25f, 0};
  own->color.a = 0.2f;
  EXPECT_EQ(a->material(), own);  // the same copy every time
  EXPECT_EQ(a->sharedMaterial(), own);
  EXPECT_EQ(b->sharedMaterial()->mainTextureOffset, Vec2(0, 0));
  EXPECT_FLOAT_EQ(Materials::Find("road")->color.a, 1);

  // The name is kept because the copy is registered under it; once its mesh is destroyed and a
  // frame has run, looking it up must find nothing.
  const std::string ownName = own->name;
  Destroy(a->gameObject());
  Frame();
  EXPECT_EQ(Materials::Find(ownName), nullptr);
  EXPECT_EQ(Materials::Load("material/missing"), nullptr);
  EXPECT_TRUE(Log::Contains("there is no material 'material/missing'"));
  Materials::Clear();
}

TEST_F(EngineComponentsTest, MainCameraIsTheFirstEnabledOneTaggedSo) {
  // Each of the three cameras before the null check misses one condition: the first is tagged but
  // disabled, the second enabled but untagged, the third tagged and enabled on a hidden object.
  GameObject* off = GameObject::Create("Off");
  off->SetTag(Tag::MainCamera);
  off->AddComponent<Camera>()->SetEnabled(false);
  GameObject::Create("Untagged")->AddComponent<Camera>();
  GameObject* hidden = GameObject::Create("Hidden");
  hidden->SetTag(Tag::MainCamera);
  hidden->AddComponent<Camera>();
  hidden->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* driving = GameObject::Create("Driving");
  driving->SetTag(Tag::MainCamera);
  auto* cam = driving->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
}

TEST_F(EngineComponentsTest, PauseReachesActiveComponentsAndLinksGoThroughTheHook) {
  GameObject::Create("Awake")->AddComponent<Receiver>();
  // Has the same component as the first object but is hidden, so a single record shows that the
  // notice skips inactive objects.
  GameObject* asleep = GameObject::Create("Asleep");
  asleep->AddComponent<Receiver>();
  asleep->SetActive(false);
  Application::NotifyPause(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"Pause true @0"}));
  EXPECT_TRUE(Application::isPaused());

  std::vector<std::string> opened;
  // The handler is kept statically and refers to a local vector, so the Reset at the end must run
  // before the vector goes away.
  Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
  Application::OpenURL("https://example.org/privacy");
  // An empty address does not reach the handler. With a handler set, the application's own list of
  // opened addresses stays empty too.
  Application::OpenURL("");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy"}));
  EXPECT_TRUE(Application::openedUrls().empty());
  Application::Reset();
}

// Only web links and the stores' own reach the system opener; the rest stop with a warning.
TEST_F(EngineComponentsTest, OnlyWebAndStoreLinksAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/privacy", true},
      {"HTTP://example.org", true},
      {"market://details?id=org.torvane", true},
      {"itms-apps://apps.apple.com/app/id6400000000", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"-e https://example.org", false},
      {"https:", false},
      {"httpsx://example.org", false},
      {"https://example.org/\nsecond line", false},
      {"mailto:someone@example.org", false},
      {"  https://example.org", false},
  };
  for (const Case& c : cases) {
    // Adds the address to a failure message, since the checks are the same for each row.
    SCOPED_TRACE(c.url);
    std::string url = c.url;
    std::vector<std::string> opened;
    // Set again for each row because it refers to that row's own vector.
    Application::SetOpenUrlHandler([&](const std::string& u) { opened.push_back(u); });
    // Without this, a refusal logged for an earlier row would still be found and make an opened
    // link look refused.
    Log::Clear();
    Application::OpenURL(url);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(Log::Contains("OpenURL refused"), !c.opened);
  }
  Application::Reset();
}

}  // namespace
}  // namespace torvane::engine
