#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/listener_list.h"

namespace torvane::engine {

/// An on/off interface element. A change of state runs the scene file's onValueChanged
/// listeners (parallel lists as for Button; a bool operation given no argument receives the
/// new state), then those added by code.
class Toggle : public Component {
 public:
  bool interactable = true;
  std::vector<Ref<GameObject>> onValueChangedTargets;
  std::vector<std::string> onValueChangedMethods;
  std::vector<std::string> onValueChangedArguments;

  bool isOn() const { return isOn_; }
  /// Changes the state and, when it changed, notifies the listeners.
  void SetIsOn(bool on);
  /// Changes the state silently (scene files and scenario assignments use this).
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  int AddListener(std::function<void(bool)> listener) { return listeners_.Add(std::move(listener)); }
  void RemoveListener(int id) { listeners_.Remove(id); }
  void RemoveAllListeners() { listeners_.Clear(); }

  /// A press as the player makes it: flips the state when enabled, active and interactable.
  bool Press();
  std::vector<std::string> Validate() const;

  static void Register(TypeBuilder<Toggle>& t);

 private:
  bool isOn_ = true;
  ListenerList<bool> listeners_;
};

}  // namespace torvane::engine
