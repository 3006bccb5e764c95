/*
 * Scrolls by moving the content element, and reads the position back from where the content lies
 * relative to the viewport. Position setters and ScrollTo each work out where the content's
 * lower-left corner should go and hand it to PlaceContent, the one place that moves it and that
 * applies the axis locks and bounds. ScrollToChild looks up an element by index and goes through
 * ScrollTo.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

#include "engine/log/log.h"

namespace torvane::engine {

RectTransform* ScrollRect::ViewportOrSelf() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Vec2 ScrollRect::normalizedPosition() const {
  const RectTransform* c = content.get();
  const RectTransform* v = ViewportOrSelf();
  if (!c || !v) return {0, 0};
  const Rect cr = c->WorldRect(), vr = v->WorldRect();
  const Vec2 hidden = cr.size - vr.size;
  Vec2 out{0, 0};
  // With content 300 high in a viewport of 100, 200 is hidden; content starting 50 below the
  // viewport gives 50 / 200 = 0.25. An axis with nothing hidden reads 0, which also avoids
  // dividing by zero.
  for (int a = 0; a < 2; ++a)
    out[a] = hidden[a] > 0 ? (vr.min[a] - cr.min[a]) / hidden[a] : 0;
  return out;
}

void ScrollRect::PlaceContent(Vec2 contentMin) {
  RectTransform* c = content.get();
  const RectTransform* v = ViewportOrSelf();
  if (!c || !v) return;
  const Rect cr = c->WorldRect(), vr = v->WorldRect();
  const bool scrolls[2] = {horizontal, vertical};
  Vec2 delta{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float hidden = cr.size[a] - vr.size[a];
    // Content that fits the viewport has nowhere to scroll: it keeps the place the layout gave it.
    if (!scrolls[a] || hidden <= 0) continue;
    // The content may start anywhere from `hidden` below the viewport's lower edge up to that
    // edge, so no gap opens on either side. With the viewport at 0, hidden 200 and content at -80,
    // a request for 50 is clamped to 0 and gives a delta of 80.
    delta[a] = std::clamp(contentMin[a], vr.min[a] - hidden, vr.min[a]) - cr.min[a];
  }
  c->Shift(delta);
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  const RectTransform* c = content.get();
  const RectTransform* v = ViewportOrSelf();
  if (!c || !v) {
    Log::Errorf("ScrollRect on {}: no content or viewport to scroll", gameObject() ? gameObject()->Path() : "?");
    return;
  }
  const Rect cr = c->WorldRect(), vr = v->WorldRect();
  const Vec2 hidden = glm::max(cr.size - vr.size, Vec2(0, 0));
  const Vec2 n = glm::clamp(p, Vec2(0, 0), Vec2(1, 1));
  // The inverse of normalizedPosition: 0 puts the content's lower edge on the viewport's, and 1
  // puts it the whole hidden length below.
  PlaceContent(vr.min - n * hidden);
}

// The other axis is passed back as it reads now, so it stays put unless it lay outside 0..1, in
// which case it is clamped too.
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

bool ScrollRect::ScrollTo(const RectTransform& element) {
  const RectTransform* c = content.get();
  const RectTransform* v = ViewportOrSelf();
  const std::string path = gameObject() ? gameObject()->Path() : std::string("?");
  if (!c || !v) {
    Log::Errorf("ScrollRect on {}: no content or viewport to scroll", path);
    return false;
  }
  if (!element.transform().IsChildOf(c->transform())) {
    Log::Errorf("ScrollRect on {}: {} is not inside the content", path,
                element.gameObject() ? element.gameObject()->Path() : "?");
    return false;
  }
  const Rect er = element.WorldRect(), vr = v->WorldRect(), cr = c->WorldRect();
  Vec2 shift{0, 0};
  // Horizontal: align the left edge when it does not fit or lies left, the right edge when it lies right.
  if (er.size.x > vr.size.x || er.min.x < vr.min.x) shift.x = vr.min.x - er.min.x;
  else if (er.max().x > vr.max().x) shift.x = vr.max().x - er.max().x;
  // Vertical: lists read from the top, so the top edge wins when it does not fit.
  if (er.size.y > vr.size.y || er.max().y > vr.max().y) shift.y = vr.max().y - er.max().y;
  else if (er.min.y < vr.min.y) shift.y = vr.min.y - er.min.y;
  // The shift is what the element needs; the content moves by the same amount, less whatever the
  // bounds or a locked axis hold back.
  PlaceContent(cr.min + shift);
  return true;
}

void ScrollRect::ScrollToChild(int index) {
  const RectTransform* c = content.get();
  if (!c) {
    Log::Errorf("ScrollRect on {}: no content to scroll", gameObject() ? gameObject()->Path() : "?");
    return;
  }
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // one.
  Transform* child = index >= 0 && static_cast<std::size_t>(index) < c->transform().childCount()
                         ? c->transform().GetChild(static_cast<std::size_t>(index))
                         : nullptr;
  const RectTransform* r = child ? child->gameObject().GetComponent<RectTransform>() : nullptr;
  if (!r) {
    Log::Errorf("ScrollRect on {}: content has no element at child {}", gameObject() ? gameObject()->Path() : "?",
                index);
    return;
  }
  ScrollTo(*r);
}

void ScrollRect::Register(TypeBuilder<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Op("ScrollToChild", &ScrollRect::ScrollToChild)
      .Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
      .Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}


}  // namespace torvane::engine
