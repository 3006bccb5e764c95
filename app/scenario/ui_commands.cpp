// The scenario commands that act on and check the interface: click, tap, drag and the widget checks.
#include <cmath>

#include "app/scenario/scenario_context.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace torvane::app {
namespace {

using namespace torvane::engine;

// Finds the widget a reference means: first the component it names, if that is a T, then a T on
// the object it resolved to. Returns null with error set when the reference does not resolve or
// there is no such widget, so callers can pass error straight on.
template <class T>
T* WidgetOf(ScenarioContext& c, const std::string& ref, std::string& error) {
  auto r = c.Resolve(ref, error);
  if (!r) return nullptr;
  // The component may be null; dynamic_cast then yields null and the search moves on to the
  // object.
  if (auto* t = dynamic_cast<T*>(r->component)) return t;
  if (r->object)
    if (T* t = r->object->GetComponent<T>()) return t;
  error = ref + " has no " + std::string(TypeOf<T>() ? TypeOf<T>()->name : "such widget");
  return nullptr;
}

/// Screen coordinates far off any screen are a typo, not a tap.
constexpr NumberRule kCoordinate{-1e6, 1e6};

/// Reads the numbers of a command in order; the first bad one gives the error.
bool Numbers(std::span<const Word> words, std::initializer_list<std::pair<const char*, NumberRule>> rules, double* out,
             std::string& error) {
  // Neither words nor out is checked for length here. The caller must first make sure there is a
  // word and a slot for each rule, as tap and drag do with their a.size() tests.
  std::size_t i = 0;
  for (const auto& [what, rule] : rules) {
    const auto n = ReadNumber(words[i], what, rule, error);
    if (!n) return false;
    out[i++] = *n;
  }
  return true;
}

// Shared by the fill and value checks. A wanted number that cannot be read means the line cannot
// run, while a readable one that differs is a failed expectation. The empty rule leaves the
// default range of -1e9 to 1e9, fractions allowed.
LineResult ExpectNumber(const std::string& what, const std::string& ref, double got, const Word& want) {
  std::string error;
  const auto number = ReadNumber(want, what, {}, error);
  if (!number) return LineResult::Error(error);
  const double w = *number;
  // With 0.5 wanted, 0.50004 passes and 0.5002 fails. A NaN from the game fails too, since
  // comparing it is false.
  if (std::fabs(got - w) <= 0.0001) return LineResult::Pass();
  return LineResult::Fail(ref + " " + what + " " + want.text, Value(got).ToString());
}

const bool kRegistered = [] {
  ScenarioCommands::Add("click", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 1) return LineResult::Error("usage: click REF");
    std::string error;
    auto r = c.Resolve(a[0].text, error);
    if (!r) return LineResult::Error(error);
    GameObject* o = r->object;
    if (!o) return LineResult::Error(a[0].text + " names no object");
    // A click goes straight to the widget and not through screen coordinates, so visibility has to
    // be tested here.
    if (!o->activeInHierarchy()) return LineResult::Error("cannot click " + a[0].text + ": it is not visible");
    // The button is looked for first, so on an object with both a button and a toggle only the
    // button is pressed.
    if (auto* b = o->GetComponent<Button>()) {
      // Tested before Press so that the message can tell a widget that is not interactable from
      // one whose Press returns false.
      if (!b->interactable) return LineResult::Error("cannot click " + a[0].text + ": the button is not interactable");
      if (!b->Press()) return LineResult::Error("cannot click " + a[0].text + ": the button is disabled");
      return LineResult::Ok();
    }
    if (auto* t = o->GetComponent<Toggle>()) {
      if (!t->interactable) return LineResult::Error("cannot click " + a[0].text + ": the toggle is not interactable");
      if (!t->Press()) return LineResult::Error("cannot click " + a[0].text + ": the toggle is disabled");
      return LineResult::Ok();
    }
    return LineResult::Error(a[0].text + " is not a button");
  });

  ScenarioCommands::Add("tap", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: tap X Y");
    double p[2];
    std::string error;
    // On failure p may be only partly filled, so it is read only after Numbers succeeds.
    if (!Numbers(a, {{"tap X", kCoordinate}, {"tap Y", kCoordinate}}, p, error)) return LineResult::Error(error);
    Input::InjectTap(static_cast<float>(p[0]), static_cast<float>(p[1]));
    c.RunFrames(2);  // down in one frame, up in the next
    return LineResult::Ok();
  });

  ScenarioCommands::Add("drag", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 5) return LineResult::Error("usage: drag X1 Y1 X2 Y2 SECONDS");
    double p[5];
    std::string error;
    // The rules stand in the order of the arguments, and p follows it: start point in p[0] and
    // p[1], end point in p[2] and p[3], duration in p[4], from 0 to 3600 seconds.
    if (!Numbers(a, {{"drag X1", kCoordinate}, {"drag Y1", kCoordinate}, {"drag X2", kCoordinate},
                     {"drag Y2", kCoordinate}, {"drag seconds", {0, 3600}}},
                 p, error))
      return LineResult::Error(error);
    Input::InjectDrag(Vec2(p[0], p[1]), Vec2(p[2], p[3]), p[4]);
    // Runs the game one frame at a time until the gesture is over, so the next scenario line sees
    // its effect. The guard stops the loop after 100000 frames if the gesture stays active.
    for (int guard = 0; Input::gestureActive() && guard < 100000; ++guard) c.RunFrames(1);
    c.RunFrames(1);
    return LineResult::Ok();
  });

  ScenarioCommands::AddExpect("text", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect text REF \"S\"");
    std::string error;
    Text* t = WidgetOf<Text>(c, a[0].text, error);
    if (!t) return LineResult::Error(error);
    // The match is exact, including case and spaces. Quotes are needed only when the wanted text
    // has characters the lexer would split on or drop, such as a space or #.
    if (t->text == a[1].text) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " showing \"" + a[1].text + "\"", "\"" + t->text + "\"");
  });

  ScenarioCommands::AddExpect("fill", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect fill REF NUMBER");
    std::string error;
    Image* i = WidgetOf<Image>(c, a[0].text, error);
    if (!i) return LineResult::Error(error);
    return ExpectNumber("fill", a[0].text, i->fillAmount(), a[1]);
  });

  ScenarioCommands::AddExpect("value", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect value REF NUMBER");
    std::string error;
    Slider* s = WidgetOf<Slider>(c, a[0].text, error);
    if (!s) return LineResult::Error(error);
    return ExpectNumber("value", a[0].text, s->value(), a[1]);
  });

  ScenarioCommands::AddExpect("interactable", [](ScenarioContext& c, std::span<const Word> a) {
    // Only a bare true or false is accepted, so after this test anything but "true" must be
    // "false" and want needs no third case.
    if (a.size() != 2 || a[1].quoted || (a[1].text != "true" && a[1].text != "false"))
      return LineResult::Error("usage: expect interactable REF BOOL");
    const bool want = a[1].text == "true";
    std::string error;
    // Looks for a Button only; a reference that leads to no button makes the line one that cannot
    // run, not a failed check.
    Button* b = WidgetOf<Button>(c, a[0].text, error);
    if (!b) return LineResult::Error(error);
    if (b->interactable == want) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " interactable " + a[1].text, b->interactable ? "true" : "false");
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
