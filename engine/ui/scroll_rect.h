#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace torvane::engine {

/// A scroll view: a content element moved inside a viewport element. The scroll position is
/// normalised per axis: 0 shows the content's left / bottom edge, 1 its right / top edge.
/// The position is not stored: it is read from where the content is, so scene files keep the
/// content's anchoredPosition and nothing else. An axis whose content fits the viewport does
/// not scroll.
class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  /// The visible window; when unset, this object's own RectTransform.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;

  Vec2 normalizedPosition() const;
  /// Moves the content to the position, each axis clamped to 0..1; a locked axis stays.
  void SetNormalizedPosition(Vec2 p);
  void SetHorizontalNormalizedPosition(float x);
  void SetVerticalNormalizedPosition(float y);
  /// Scrolls as little as needed to bring an element inside the content fully into view
  /// (its left/top edge first when it is larger than the viewport); false when it cannot.
  bool ScrollTo(const RectTransform& element);
  /// ScrollTo for child `index` of the content, the form scene bindings can name.
  void ScrollToChild(int index);

  static void Register(TypeBuilder<ScrollRect>& t);

 private:
  RectTransform* ViewportOrSelf() const;
  /// Moves the content so its rectangle starts at `contentMin` on the scrollable axes, as far as its bounds allow.
  void PlaceContent(Vec2 contentMin);
};

}  // namespace torvane::engine
