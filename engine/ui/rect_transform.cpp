/*
 * Computes an element's screen rectangle on demand: each call climbs the ancestors to the
 * outermost element, whose parent is the screen. Nothing is cached, so changed anchors or offsets
 * show in the next call.
 */
#include "engine/ui/rect_transform.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/screen.h"

namespace torvane::engine {

RectTransform* RectTransform::ParentElement() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* r = p->gameObject().GetComponent<RectTransform>()) return r;
  return nullptr;
}

Rect RectTransform::ParentRect() const {
  if (const RectTransform* p = ParentElement()) return p->WorldRect();
  return Rect{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
}

Rect RectTransform::WorldRect() const {
  // On one axis, with a parent from 0 to 100, both anchors 0.5, sizeDelta 20, pivot 0 and offset
  // 10, lo and hi are 50, pivotAt is 60 and the element spans 60 to 80.
  const Rect parent = ParentRect();
  const Vec2 lo = parent.min + anchorMin * parent.size;
  const Vec2 hi = parent.min + anchorMax * parent.size;
  const Vec2 size = (hi - lo) + sizeDelta;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  return Rect{pivotAt - pivot * size, size};
}

void RectTransform::Register(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("anchoredPosition", &RectTransform::anchoredPosition);
}


}  // namespace torvane::engine
