#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"

namespace torvane::engine {

/// Turns pointer input into presses of interface elements, as one object in a scene with
/// a user interface does: a touch (or pointer button 0) that goes down and comes up over the
/// same button or toggle presses it. While enabled it also answers
/// Input::IsPointerOverUIElement from the live pointer position.
///
/// Hits go to the topmost element that catches the pointer (a Graphic with raycastTarget on an
/// active object); later objects in hierarchy order are drawn on top. The element pressed is the
/// first Button or Toggle on the hit object or its nearest ancestor that has one.
class EventSystem : public Component {
 public:
  /// The topmost element catching the pointer at a screen point, or null.
  static Graphic* RaycastTop(Vec2 point);
  /// The Button or Toggle a press at `point` reaches, or null.
  static Component* PressTargetAt(Vec2 point);
  /// Presses what lies at `point` at once; returns whether a button or toggle ran.
  static bool Click(Vec2 point);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Register(TypeBuilder<EventSystem>& t);

 private:
  struct Press {
    int pointer;  // finger id, or -1 for the pointer button
    Ref<Component> target;
  };
  void Down(int pointer, Vec2 at);
  void Up(int pointer, Vec2 at, bool cancelled);
  std::vector<Press> presses_;
};

}  // namespace torvane::engine
