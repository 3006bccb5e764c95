#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace torvane::engine {

/// What every drawn interface element has: a tint and whether it catches the pointer.
class Graphic : public Component {
 public:
  Color color{};
  /// Pointer hits stop at this element (and reach its buttons) when set.
  bool raycastTarget = true;

  /// The element's rectangle, or null when its object has no RectTransform.
  RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

  /// List and unlist the element among the pointer's targets (RaycastTargets); a subclass that
  /// overrides them calls these.
  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<Graphic>& t);

 protected:
  Graphic() = default;
};

}  // namespace torvane::engine
