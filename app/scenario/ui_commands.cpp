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

template <class T>
T* WidgetOf(ScenarioContext& c, const std::string& ref, std::string& error) {
  auto r = c.Resolve(ref, error);
  if (!r) return nullptr;
  if (auto* t = dynamic_cast<T*>(r->component)) return t;
  if (r->object)
    if (T* t = r->object->GetComponent<T>()) return t;
  error = ref + " has no " + std::string(TypeOf<T>() ? TypeOf<T>()->name : "such widget");
  return nullptr;
}

bool Number(const Word& w, double& out) { return !w.quoted && ParseNumber(w.text, out); }

LineResult ExpectNumber(const std::string& what, const std::string& ref, double got, const Word& want) {
  double w = 0;
  if (!Number(want, w)) return LineResult::Error("usage: expect " + what + " REF NUMBER");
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
    if (!o->activeInHierarchy()) return LineResult::Error("cannot click " + a[0].text + ": it is not visible");
    if (auto* b = o->GetComponent<Button>()) {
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
    double x = 0, y = 0;
    if (a.size() != 2 || !Number(a[0], x) || !Number(a[1], y)) return LineResult::Error("usage: tap X Y");
    Input::InjectTap(static_cast<float>(x), static_cast<float>(y));
    c.RunFrames(2);  // down in one frame, up in the next
    return LineResult::Ok();
  });

  ScenarioCommands::Add("drag", [](ScenarioContext& c, std::span<const Word> a) {
    double x1, y1, x2, y2, s;
    if (a.size() != 5 || !Number(a[0], x1) || !Number(a[1], y1) || !Number(a[2], x2) || !Number(a[3], y2) ||
        !Number(a[4], s) || s < 0)
      return LineResult::Error("usage: drag X1 Y1 X2 Y2 SECONDS");
    Input::InjectDrag(Vec2(x1, y1), Vec2(x2, y2), s);
    for (int guard = 0; Input::gestureActive() && guard < 100000; ++guard) c.RunFrames(1);
    c.RunFrames(1);
    return LineResult::Ok();
  });

  ScenarioCommands::AddExpect("text", [](ScenarioContext& c, std::span<const Word> a) {
    if (a.size() != 2) return LineResult::Error("usage: expect text REF \"S\"");
    std::string error;
    Text* t = WidgetOf<Text>(c, a[0].text, error);
    if (!t) return LineResult::Error(error);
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
    if (a.size() != 2 || a[1].quoted || (a[1].text != "true" && a[1].text != "false"))
      return LineResult::Error("usage: expect interactable REF BOOL");
    const bool want = a[1].text == "true";
    std::string error;
    Button* b = WidgetOf<Button>(c, a[0].text, error);
    if (!b) return LineResult::Error(error);
    if (b->interactable == want) return LineResult::Pass();
    return LineResult::Fail(a[0].text + " interactable " + a[1].text, b->interactable ? "true" : "false");
  });
  return true;
}();

}  // namespace
}  // namespace torvane::app
