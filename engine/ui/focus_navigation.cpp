/*
 * Moves a focus among the controls that can be pressed now and presses them without a pointer.
 * Candidates gathers and sorts those controls afresh on each call, and Step, Move, Cancel and
 * PressReachable choose from that list. The one piece of state is g_focused, which Focused checks
 * again on each use.
 */
#include "engine/ui/focus_navigation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/run_value.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"

namespace torvane::engine {

namespace {

// Holds the object, not the control; Focused looks the control up again.
RunValue<Ref<GameObject>> g_focused;

bool Pressable(const Component* c) {
  if (auto* b = dynamic_cast<const Button*>(c)) return b->enabled() && b->interactable;
  if (auto* t = dynamic_cast<const Toggle*>(c)) return t->enabled() && t->interactable;
  return false;
}

Rect RectOf(const Component* c) {
  const auto* rt = c->GetComponent<RectTransform>();
  // Without a RectTransform the rectangle is the default one.
  return rt ? rt->WorldRect() : Rect{};
}

Component* PressableOn(GameObject& o) {
  // A Button goes before a Toggle, as in EventSystem::PressTargetAt.
  if (auto* b = o.GetComponent<Button>(); b && Pressable(b)) return b;
  if (auto* t = o.GetComponent<Toggle>(); t && Pressable(t)) return t;
  return nullptr;
}

bool Press(Component* c) {
  if (auto* b = dynamic_cast<Button*>(c)) return b->Press();
  if (auto* t = dynamic_cast<Toggle*>(c)) return t->Press();
  return false;
}

}  // namespace

std::vector<Component*> FocusNavigation::Candidates() {
  std::vector<Component*> out;
  World* world = World::CurrentOrNull();
  if (!world) return out;
  world->ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy() || !o.GetComponent<RectTransform>()) return true;
    if (Component* c = PressableOn(o)) {
      const Rect r = RectOf(c);
      // The control must have an area and be what a press at its centre reaches, so one whose
      // centre is covered by another control is left out.
      if (r.size.x > 0 && r.size.y > 0 && EventSystem::PressTargetAt(r.center()) == c) out.push_back(c);
    }
    return true;
  });
  // Reading order: rows from the top (y grows upwards), a row being controls whose centres are
  // within a third of the taller's height.
  std::stable_sort(out.begin(), out.end(), [](const Component* a, const Component* b) {
    const Rect ra = RectOf(a), rb = RectOf(b);
    const float band = std::max(ra.size.y, rb.size.y) / 3;
    if (std::abs(ra.center().y - rb.center().y) > band) return ra.center().y > rb.center().y;
    return ra.center().x < rb.center().x;
  });
  return out;
}

Component* FocusNavigation::Focused() {
  GameObject* o = g_focused.value().get();
  if (!o || !o->activeInHierarchy()) return nullptr;
  Component* c = PressableOn(*o);
  // Returns null without clearing g_focused, so a control covered for a while has the focus again
  // once uncovered, unless the focus was moved or cleared meanwhile.
  if (!c || EventSystem::PressTargetAt(RectOf(c).center()) != c) return nullptr;
  return c;
}

ObjectId FocusNavigation::FocusedObject() {
  Component* c = Focused();
  return c ? c->gameObject()->id() : ObjectId{};
}

void FocusNavigation::Clear() { g_focused = Ref<GameObject>{}; }

void FocusNavigation::Step(int by) {
  const auto all = Candidates();
  if (all.empty()) return Clear();
  Component* now = Focused();
  const auto it = std::find(all.begin(), all.end(), now);
  const auto n = static_cast<long>(all.size());
  // With no focus, a forward step starts at the first control and a backward step at the last.
  // Adding n keeps the remainder from going negative: with 5 controls, -1 from index 0 gives (0 -
  // 1 + 5) % 5 = 4.
  long i = it == all.end() ? (by > 0 ? 0 : n - 1) : ((it - all.begin()) + by % n + n) % n;
  g_focused = Ref<GameObject>(all[static_cast<std::size_t>(i)]->gameObject());
}

void FocusNavigation::Move(Direction d) {
  const auto all = Candidates();
  if (all.empty()) return Clear();
  Component* now = Focused();
  if (!now) {
    g_focused = Ref<GameObject>(all.front()->gameObject());
    return;
  }
  const Vec2 from = RectOf(now).center();
  const Vec2 way = d == Direction::Up ? Vec2(0, 1) : d == Direction::Down ? Vec2(0, -1)
                   : d == Direction::Left ? Vec2(-1, 0) : Vec2(1, 0);
  Component* best = nullptr;
  float bestCost = 0;
  for (Component* c : all) {
    if (c == now) continue;
    const Vec2 to = RectOf(c).center() - from;
    const float along = to.x * way.x + to.y * way.y;
    // Skips controls behind, level with or at most 1 unit ahead of the focused one.
    if (along <= 1) continue;
    const float across = std::abs(to.x * way.y - to.y * way.x);
    // Straight ahead beats nearer but far to the side.
    const float cost = along + 2.5f * across;
    // A control 100 ahead costs 100, while one 50 ahead and 30 aside costs 50 + 75 = 125 and
    // loses. Ties keep the earlier control in reading order.
    if (!best || cost < bestCost) {
      best = c;
      bestCost = cost;
    }
  }
  // With nothing that way, the focus stays where it is.
  if (best) g_focused = Ref<GameObject>(best->gameObject());
}

bool FocusNavigation::Submit() {
  Component* c = Focused();
  return c && Press(c);
}

bool FocusNavigation::PressReachable(const std::vector<std::string>& pathEnds) {
  const auto all = Candidates();
  for (const std::string& end : pathEnds)
    for (Component* c : all) {
      const std::string path = c->gameObject()->Path();
      // The size check comes first because the subtraction would wrap for a shorter path. The
      // match is on plain text, so "Panel/Ok" also matches a path ending in "BigPanel/Ok".
      if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0) return Press(c);
    }
  return false;
}

const std::vector<std::string>& FocusNavigation::BackNames() {
  // With nothing to back out of, Esc on the home screen asks to leave, as desktop games do.
  static const std::vector<std::string> names = {"Back", "Close", "CloseButton", "No", "Later", "Decline", "Ok", "Exit"};
  return names;
}

bool FocusNavigation::Cancel() {
  const auto all = Candidates();
  // Names form the outer loop, so a reachable "Back" is chosen before a "Close" wherever the two
  // are.
  for (const std::string& name : BackNames())
    // The last in drawing order is the one on top.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if ((*it)->gameObject()->name() == name) return Press(*it);
  return false;
}

}  // namespace torvane::engine
