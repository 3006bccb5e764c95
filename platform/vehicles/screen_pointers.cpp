/*
 * Collects the held touches and mouse button once per frame, raycasts each against the interface,
 * and lets controls ask whether a pointer is over them. Held fills a shared cache on the first
 * call of a frame and later calls reuse it.
 */
#include "platform/vehicles/screen_pointers.h"

#include "engine/core/run_value.h"

#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {

struct Cache {
  const World* world = nullptr;
  std::int64_t frame = -1;
  std::vector<ScreenPointers::Pointer> held;
};

RunValue<Cache> g_cache;
Cache& TheCache() { return g_cache.value(); }

ObjectId Over(Vec2 at) {
  Graphic* g = EventSystem::RaycastTop(at);
  return g && g->gameObject() ? g->gameObject()->id() : ObjectId{};
}

}  // namespace

// The reference points into the cache, whose contents are replaced on the first call in a later
// frame, so callers should not keep it.
const std::vector<ScreenPointers::Pointer>& ScreenPointers::Held() {
  Cache& c = TheCache();
  const World& w = World::Current();
  // The world is compared as well because another world may have reached the same frame number.
  if (c.world == &w && c.frame == w.frameCount()) return c.held;
  c.world = &w;
  c.frame = w.frameCount();
  c.held.clear();
  bool fingers = false;
  for (const Touch& t : Input::touches()) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    fingers = true;
    c.held.push_back({t.fingerId, t.position, t.phase == TouchPhase::Began, Over(t.position)});
  }
  // With touches driving the pointer, button 0 is the first finger again.
  const bool mouseIsFinger = fingers && Input::simulateMouseWithTouches();
  if (!mouseIsFinger && Input::GetMouseButton(0)) {
    const Vec2 at = Input::mousePosition();
    c.held.push_back({-1, at, Input::GetMouseButtonDown(0), Over(at)});
  }
  return c.held;
}

bool ScreenPointers::IsOver(const Pointer& p, const GameObject& object) {
  // The id is resolved afresh, so an element destroyed since the raycast gives no hit. Climbing
  // the parents lets a child image count for its button.
  auto* hit = dynamic_cast<GameObject*>(Object::Resolve(p.over));
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &object) return true;
  return false;
}

}  // namespace torvane::platform
