#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/listener_list.h"

namespace torvane::engine {

/// A pressable interface element. Pressing runs the listeners stored in the scene file, in
/// order, then those added by code, in order.
///
/// Scene-file listeners are the parallel lists onClickTargets / onClickMethods /
/// onClickArguments (see PersistentCalls): entry i calls onClickMethods[i]
/// ("ComponentType.Operation" or "GameObject.SetActive") on onClickTargets[i] with the
/// argument text onClickArguments[i].
class Button : public Component {
 public:
  bool interactable = true;
  std::vector<Ref<GameObject>> onClickTargets;
  std::vector<std::string> onClickMethods;
  std::vector<std::string> onClickArguments;

  /// A listener added by code; kept until RemoveAllListeners. Returns an id for RemoveListener.
  int AddListener(std::function<void()> listener) { return listeners_.Add(std::move(listener)); }
  void RemoveListener(int id) { listeners_.Remove(id); }
  /// Removes the listeners added by code; the scene file's stay.
  void RemoveAllListeners() { listeners_.Clear(); }
  /// Appends a scene-file style listener (code-built scenes and tests).
  void AddPersistentListener(GameObject* target, std::string method, std::string argument = {});

  /// A press as the player makes it: runs the listeners when the button is enabled, its object
  /// active in the hierarchy and the button interactable; returns whether it ran them.
  bool Press();
  /// Problems with the scene-file listeners, one line each, for scene checks.
  std::vector<std::string> Validate() const;

  static void Register(TypeBuilder<Button>& t);

 private:
  ListenerList<> listeners_;
};

}  // namespace torvane::engine
