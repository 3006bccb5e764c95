#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/listener_list.h"

namespace torvane::platform {

/// An on-screen driving control that acts while it is held: pressed from the moment a finger
/// (or the pointer button) goes down on it until the last one lifts or slides off. The object
/// needs an interface element that catches the pointer (an Image). Pressing and releasing run the
/// listeners stored in the scene file (onPress… / onRelease…, the same parallel lists as a
/// Button's onClick…), then those added by code.
class DashboardButton : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> onPressTargets;
  std::vector<std::string> onPressMethods;
  std::vector<std::string> onPressArguments;
  std::vector<engine::Ref<engine::GameObject>> onReleaseTargets;
  std::vector<std::string> onReleaseMethods;
  std::vector<std::string> onReleaseArguments;

  /// Held by a pointer or from code.
  bool pressed() const { return byPointer_ || byCode_; }
  /// Holds the control from code (scenarios, tests, bindings) until Release.
  void Press();
  void Release();

  /// Listeners added by code; the ids remove them again.
  int AddPressListener(std::function<void()> fn) { return pressListeners_.Add(std::move(fn)); }
  int AddReleaseListener(std::function<void()> fn) { return releaseListeners_.Add(std::move(fn)); }
  void RemovePressListener(int id) { pressListeners_.Remove(id); }
  void RemoveReleaseListener(int id) { releaseListeners_.Remove(id); }

  void Update() override;
  void OnDisable() override;

  static void Register(engine::TypeBuilder<DashboardButton>& t);

 private:
  void Apply(bool byPointer, bool byCode);

  bool byPointer_ = false;
  bool byCode_ = false;
  engine::ListenerList<> pressListeners_;
  engine::ListenerList<> releaseListeners_;
};

}  // namespace torvane::platform
