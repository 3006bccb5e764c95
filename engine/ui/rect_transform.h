#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace torvane::engine {

/// Places an interface element inside its parent element's rectangle (the screen for the
/// outermost one): anchors as fractions of the parent, a pivot as a fraction of itself, a
/// size added to the anchored span, and an offset of the pivot from the anchors.
/// Layout ignores the object's rotation and scale.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  /// This element's rectangle in screen pixels.
  Rect WorldRect() const;
  /// The rectangle this element is laid out in: the nearest ancestor element's, or the screen.
  Rect ParentRect() const;
  /// The nearest ancestor element, or null for an outermost one.
  RectTransform* ParentElement() const;
  /// Moves the element by a screen-pixel offset (changes anchoredPosition).
  void Shift(Vec2 delta) { anchoredPosition += delta; }

  static void Register(TypeBuilder<RectTransform>& t);
};

}  // namespace torvane::engine
