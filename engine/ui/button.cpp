/*
 * Runs a button's press and exposes its fields to reflection. Press and Validate both wrap the
 * three parallel onClick lists in a temporary PersistentCalls, so changes to the lists take effect
 * at the next call.
 */
#include "engine/ui/button.h"

#include "engine/reflect/type_builder.h"

#include "engine/ui/persistent_calls.h"

namespace torvane::engine {

void Button::AddPersistentListener(GameObject* target, std::string method, std::string argument) {
  // Keep the three lists aligned even if a scene file left them ragged.
  onClickTargets.resize(onClickMethods.size());
  // With 2 methods, 1 target and 3 arguments, both lists become 2 long: a default target is added
  // and the last argument dropped. The new entry is then index 2 in all three.
  onClickArguments.resize(onClickMethods.size());
  onClickTargets.emplace_back(target);
  onClickMethods.push_back(std::move(method));
  onClickArguments.push_back(std::move(argument));
}

bool Button::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  PersistentCalls(onClickTargets, onClickMethods, onClickArguments).Invoke(*this, "onClick");
  listeners_.Invoke();
  return true;
}

std::vector<std::string> Button::Validate() const {
  return PersistentCalls(onClickTargets, onClickMethods, onClickArguments).Validate(*this, "onClick");
}

void Button::Register(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClickTargets", &Button::onClickTargets)
      .Field("onClickMethods", &Button::onClickMethods)
      .Field("onClickArguments", &Button::onClickArguments)
      .Op("Press", &Button::Press);
  t.info().ops.push_back({"Press", ArgKind::None, [](Component& c, const Value&) { static_cast<Button&>(c).Press(); }});
}


}  // namespace torvane::engine
