#include "frontend/ui_layout_check.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/app/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "frontend/ui_fonts.h"

namespace torvane::frontend {

using namespace torvane::engine;

namespace {

// Interface units; rectangles that share an edge or lie exactly on the screen's edge pass.
constexpr float kSlack = 0.5f;

struct Element {
  const GameObject* object = nullptr;
  Rect rect;
  bool interactive = false;
  bool catchesPointer = false;
  bool drawn = false;
  const Text* label = nullptr;
  Rect clip;           // the screen, or the viewport of the scroll view it is in
  Rect panel;          // the nearest drawn image above it (a label's box must stay inside)
  bool hasPanel = false;
};

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.max().x <= outer.max().x + kSlack && inner.max().y <= outer.max().y + kSlack;
}

float OverlapArea(const Rect& a, const Rect& b) {
  const float w = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
  return w > kSlack && h > kSlack ? w * h : 0;
}

bool IsAncestor(const GameObject* maybe, const GameObject* of) {
  for (const Transform* t = of->transform().parent(); t; t = t->parent())
    if (&t->gameObject() == maybe) return true;
  return false;
}

bool Related(const GameObject* a, const GameObject* b) { return a == b || IsAncestor(a, b) || IsAncestor(b, a); }

/// Takes input when shown: the engine's controls and the driving controls of the vehicle package,
/// found by their registered names so this layer needs no more than the engine.
bool Interactive(const GameObject& o) {
  for (const auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Toggle*>(c.get())) return true;
    if (auto* s = dynamic_cast<const Slider*>(c.get()); s && s->interactable) return true;
    const std::string_view type = c->TypeName();
    if (type == "DashboardButton" || type == "SteeringWheel") return true;
  }
  return false;
}

std::string Where(const Rect& r) {
  return fmt::format("({:.0f},{:.0f} {:.0f}x{:.0f})", r.min.x, r.min.y, r.size.x, r.size.y);
}

void Collect(const GameObject& o, Rect clip, const Rect* panel, std::vector<Element>& out) {
  if (!o.activeSelf()) return;
  const RectTransform* rt = o.GetComponent<RectTransform>();
  Rect childClip = clip;
  const Rect* childPanel = panel;
  if (rt && rt->enabled()) {
    Element e;
    e.object = &o;
    e.rect = rt->WorldRect();
    e.clip = clip;
    if (panel) {
      e.panel = *panel;
      e.hasPanel = true;
    }
    e.interactive = Interactive(o);
    for (const auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) e.catchesPointer = true;
      if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->color.a > 0.001f) e.drawn = true;
      if (auto* t = dynamic_cast<const Text*>(c.get()); t && !t->text.empty() && t->color.a > 0.001f) {
        e.label = t;
        e.drawn = true;
      }
      if (auto* s = dynamic_cast<const ScrollRect*>(c.get())) {
        const RectTransform* vp = s->viewport ? s->viewport.get() : rt;
        childClip = vp->WorldRect();
      }
    }
    out.push_back(e);
    if (e.drawn && !e.label) childPanel = &out.back().rect;
  }
  // The vector may grow below: keep the panel by value for the children.
  const Rect panelCopy = childPanel ? *childPanel : Rect{};
  const Transform& t = o.transform();
  for (std::size_t i = 0, n = t.childCount(); i < n; ++i)
    Collect(t.GetChild(i)->gameObject(), childClip, childPanel ? &panelCopy : nullptr, out);
}

/// The rectangle the text covers inside its box, by its alignment, in interface units.
Rect TextRect(const Element& e, const TextLayout& layout, float scale) {
  const float w = layout.widest() / scale, h = layout.height() / scale;
  const int align = static_cast<int>(e.label->alignment);
  const int col = align % 3, row = align / 3;  // row 0 upper (the top of the box is its max y)
  const Rect& r = e.rect;
  const float x = col == 0 ? r.min.x : col == 1 ? r.min.x + (r.size.x - w) / 2 : r.max().x - w;
  const float y = row == 0 ? r.max().y - h : row == 1 ? r.min.y + (r.size.y - h) / 2 : r.min.y;
  return Rect{{x, y}, {w, h}};
}

}  // namespace

std::vector<std::string> CheckInterfaceLayout(const World& world, const UiFonts& fonts, float scale) {
  const Rect screen{{0, 0}, {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}};
  std::vector<Element> all;
  all.reserve(512);
  for (const GameObject* root : world.roots()) Collect(*root, screen, nullptr, all);

  std::vector<std::string> faults;
  for (const Element& e : all) {
    const std::string path = e.object->Path();
    if ((e.drawn || e.interactive) && e.rect.size.x > 0 && e.rect.size.y > 0 && !Inside(e.rect, e.clip))
      faults.push_back(fmt::format("{} {} lies outside the screen {}", path, Where(e.rect), Where(e.clip)));
    if (!e.label) continue;
    const TextLayout layout = fonts.Layout(e.label->text, e.label->fontSize,
                                           e.label->fontStyle == Text::FontStyle::Bold ||
                                               e.label->fontStyle == Text::FontStyle::BoldAndItalic,
                                           e.rect.size.x * scale, scale);
    const std::string quoted = fmt::format("\"{}\"", e.label->text);
    if (layout.splitWord)
      faults.push_back(fmt::format("{} {}: a word is split, the box {} is too narrow", path, quoted, Where(e.rect)));
    else if (layout.widest() > e.rect.size.x * scale + kSlack * scale)
      faults.push_back(fmt::format("{} {}: {:.0f} px wide in a {:.0f} px box", path, quoted, layout.widest(),
                                   e.rect.size.x * scale));
    if (layout.height() > e.rect.size.y * scale + kSlack * scale)
      faults.push_back(fmt::format("{} {}: {} line(s) {:.0f} px tall in a {:.0f} px box", path, quoted,
                                   layout.lines.size(), layout.height(), e.rect.size.y * scale));
    if (e.hasPanel && !Inside(TextRect(e, layout, scale), e.panel))
      faults.push_back(fmt::format("{} {}: the text {} runs out of its panel {}", path, quoted,
                                   Where(TextRect(e, layout, scale)), Where(e.panel)));
  }

  // Later elements catching the pointer are on top: one that covers a control whole hides it (a
  // lock or a popup over the screen under it); one that covers it in part is a fault.
  std::vector<bool> hidden(all.size(), false);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Element& a = all[i];
    if (!a.interactive) continue;
    std::vector<std::string> partial;
    for (std::size_t j = i + 1; j < all.size() && !hidden[i]; ++j) {
      const Element& b = all[j];
      // Pictures drawn over a control hide it as much as ones that take its presses.
      const bool covers = b.catchesPointer || (b.drawn && !b.label);
      if (!covers || Related(a.object, b.object) || OverlapArea(a.rect, b.rect) <= 0) continue;
      if (Inside(a.rect, b.rect) && b.catchesPointer)
        hidden[i] = true;
      else if (!b.interactive)
        partial.push_back(fmt::format("{} {} is covered in part by {} {}", a.object->Path(), Where(a.rect),
                                      b.object->Path(), Where(b.rect)));
    }
    if (!hidden[i]) faults.insert(faults.end(), partial.begin(), partial.end());
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Element& a = all[i];
    if (!a.interactive || hidden[i]) continue;
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const Element& b = all[j];
      if (!b.interactive || hidden[j] || Related(a.object, b.object) || OverlapArea(a.rect, b.rect) <= 0) continue;
      faults.push_back(fmt::format("{} {} overlaps {} {}", a.object->Path(), Where(a.rect), b.object->Path(),
                                   Where(b.rect)));
    }
  }
  return faults;
}

}  // namespace torvane::frontend
