/*
 * Holds an on/off state and tells two sets of listeners when it changes. Press checks that the
 * toggle can be used and then goes through SetIsOn, the one path that notifies.
 */
#include "engine/ui/toggle.h"

#include "engine/reflect/type_builder.h"

#include "engine/ui/persistent_calls.h"

namespace torvane::engine {

void Toggle::SetIsOn(bool on) {
  // Stops two toggles that set each other from calling back and forth without end.
  if (on == isOn_) return;
  // Stored before the listeners run, so isOn() already gives them the new state.
  isOn_ = on;
  const bool state = on;
  PersistentCalls(onValueChangedTargets, onValueChangedMethods, onValueChangedArguments)
      .Invoke(*this, "onValueChanged", &state);
  listeners_.Invoke(state);
}

bool Toggle::Press() {
  if (!interactable || !isActiveAndEnabled()) return false;
  SetIsOn(!isOn_);
  return true;
}

std::vector<std::string> Toggle::Validate() const {
  return PersistentCalls(onValueChangedTargets, onValueChangedMethods, onValueChangedArguments)
      .Validate(*this, "onValueChanged", true);
}

void Toggle::Register(TypeBuilder<Toggle>& t) {
  t.Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
      .Field("interactable", &Toggle::interactable)
      .Field("onValueChangedTargets", &Toggle::onValueChangedTargets)
      .Field("onValueChangedMethods", &Toggle::onValueChangedMethods)
      .Field("onValueChangedArguments", &Toggle::onValueChangedArguments)
      .Op("SetIsOn", &Toggle::SetIsOn)
      .Op("Press", &Toggle::Press);
  t.info().ops.push_back({"Press", ArgKind::None, [](Component& c, const Value&) { static_cast<Toggle&>(c).Press(); }});
}


}  // namespace torvane::engine
