/*
 * Finds the interface element under a pointer and turns a matching down and up into a press.
 * Update feeds touches, or the mouse button when there are none, to Down and Up; Down records the
 * target in presses_ and Up presses it if the pointer is still over it. RaycastTop and
 * PressTargetAt are static and keep no state, so other code can ask the same question.
 */
#include "engine/ui/event_system.h"

#include "engine/reflect/type_builder.h"

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/raycast_targets.h"
#include "engine/ui/toggle.h"

namespace torvane::engine {

namespace {

int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

/// Whether `a` is drawn over `b`: later in depth-first hierarchy order, or later on the same object.
bool DrawnOver(const Graphic& a, const Graphic& b) {
  const Transform* x = &a.transform();
  const Transform* y = &b.transform();
  if (x == y) {
    const auto& list = a.gameObject()->components();
    for (const auto& c : list) {
      // Components later in the object's list are drawn on top, so whichever of the two turns up
      // first is the lower one.
      if (c.get() == &b) return true;  // b comes first
      if (c.get() == &a) return false;
    }
    return false;
  }
  int dx = Depth(x), dy = Depth(y);
  // an ancestor comes before its descendants
  for (; dx > dy; --dx) x = x->parent();
  for (; dy > dx; --dy) y = y->parent();
  // Meeting after levelling the depths means one is an ancestor of the other, and the deeper one
  // is on top.
  if (x == y) return Depth(&a.transform()) > Depth(&b.transform());
  // Climbs in step until both are siblings. Two different roots also end the loop, as both parents
  // are null.
  while (x->parent() != y->parent()) {
    x = x->parent();
    y = y->parent();
  }
  return x->GetSiblingIndex() > y->GetSiblingIndex();
}

}  // namespace

Graphic* EventSystem::RaycastTop(Vec2 point) {
  const RaycastTargets* targets = RaycastTargets::Find(World::Current());
  if (!targets) return nullptr;
  Graphic* top = nullptr;
  for (Graphic* g : targets->all()) {
    if (!g->raycastTarget) continue;
    const RectTransform* r = g->rectTransform();
    if (!r || !r->WorldRect().Contains(point)) continue;
    if (!top || DrawnOver(*g, *top)) top = g;
  }
  return top;
}

Component* EventSystem::PressTargetAt(Vec2 point) {
  Graphic* hit = RaycastTop(point);
  // Only the topmost graphic is considered; nothing beneath it gets the press. Disabled controls
  // are passed over, but an enabled Button that is not interactable is still returned, so it
  // absorbs the press and its Press() returns false.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    GameObject& o = t->gameObject();
    if (auto* b = o.GetComponent<Button>(); b && b->enabled()) return b;
    if (auto* g = o.GetComponent<Toggle>(); g && g->enabled()) return g;
  }
  return nullptr;
}

namespace {
bool PressComponent(Component* c) {
  // The casts yield null for a null pointer, so a click on nothing returns false.
  if (auto* b = dynamic_cast<Button*>(c)) return b->Press();
  if (auto* t = dynamic_cast<Toggle*>(c)) return t->Press();
  return false;
}
}  // namespace

bool EventSystem::Click(Vec2 point) { return PressComponent(PressTargetAt(point)); }

void EventSystem::OnEnable() {
  Input::SetPointerOverUIQuery([] {
    if (RaycastTop(Input::mousePosition())) return true;
    for (const Touch& t : Input::touches())
      if (RaycastTop(t.position)) return true;
    return false;
  });
}

void EventSystem::OnDisable() {
  Input::SetPointerOverUIQuery(nullptr);
  presses_.clear();
}

void EventSystem::Down(int pointer, Vec2 at) {
  // Keeps at most one record per pointer, even if an earlier press never saw its release.
  std::erase_if(presses_, [pointer](const Press& p) { return p.pointer == pointer; });
  if (Component* c = PressTargetAt(at)) presses_.push_back({pointer, c});
}

void EventSystem::Up(int pointer, Vec2 at, bool cancelled) {
  for (auto it = presses_.begin(); it != presses_.end(); ++it) {
    if (it->pointer != pointer) continue;
    Component* pressed = it->target.get();
    // Erased before pressing, because a listener may disable this component, and OnDisable clears
    // presses_ and would invalidate the iterator.
    presses_.erase(it);
    if (!cancelled && pressed && PressTargetAt(at) == pressed) PressComponent(pressed);
    return;
  }
}

void EventSystem::Update() {
  const auto& touches = Input::touches();
  if (!touches.empty()) {
    const std::vector<Touch> now = touches;  // a press may change the input state
    for (const Touch& t : now) {
      if (t.phase == TouchPhase::Began) Down(t.fingerId, t.position);
      else if (t.phase == TouchPhase::Ended) Up(t.fingerId, t.position, false);
      else if (t.phase == TouchPhase::Canceled) Up(t.fingerId, t.position, true);
    }
    return;  // the simulated pointer button mirrors the first finger: do not count it twice
  }
  if (Input::GetMouseButtonDown(0)) Down(-1, Input::mousePosition());
  if (Input::GetMouseButtonUp(0)) Up(-1, Input::mousePosition(), false);
}

void EventSystem::Register(TypeBuilder<EventSystem>& t) { (void)t; }


}  // namespace torvane::engine
