/*
 * Sends enter callbacks for a pair of colliders on request instead of from a physics step. Each
 * entry point checks that both objects are active, records the pair in the simulation's sorted
 * list, then calls one side and after it the other. Any callback may destroy or deactivate
 * objects, so from the first call on the code holds ids and resolves them again before each use.
 */
#include "engine/physics/contact_dispatch.h"

#include <algorithm>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/scene/per_world.h"
#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {
namespace {

// Slot first, then generation, so a reused slot counts as a different object: slot 4 generation 1
// sorts before slot 4 generation 2.
bool Less(ObjectId x, ObjectId y) { return x.slot != y.slot ? x.slot < y.slot : x.generation < y.generation; }
bool KeyLess(const PairEntry& x, const PairEntry& y) { return x.a != y.a ? Less(x.a, y.a) : Less(x.b, y.b); }

bool Ready(const Collider& c, const char* what) {
  if (c.gameObject() && c.gameObject()->activeInHierarchy()) return true;
  Log::Errorf("{}: the collider on {} is not on an active object; nothing was sent", what,
              c.gameObject() ? c.gameObject()->Path() : std::string("?"));
  return false;
}

/// Enters the pair in the simulation's list of touching pairs, kept sorted as the step keeps it.
void Track(Collider& a, Collider& b, bool trigger, const Vec3& point, const Vec3& normalTowardA) {
  PhysicsWorld* physics = PerWorld<PhysicsWorld>::Find(World::Current());
  // An untracked pair still gets its callbacks; only the simulation's record of it is left out.
  if (!physics || !PhysicsImpl::SimulatedCollider(a.id()) || !PhysicsImpl::SimulatedCollider(b.id())) return;
  if (!PhysicsImpl::OwnerOf(a) && !PhysicsImpl::OwnerOf(b)) return;  // two static colliders never pair
  PairEntry e;
  e.a = a.id();
  e.b = b.id();
  const Rigidbody* ra = PhysicsImpl::OwnerOf(a);
  const Rigidbody* rb = PhysicsImpl::OwnerOf(b);
  // The body stands for all of its colliders here; a collider without one stands for itself.
  e.identityA = ra ? ra->id() : a.id();
  e.identityB = rb ? rb->id() : b.id();
  e.trigger = trigger;
  e.point = point;
  e.normal = normalTowardA;
  // The pair is stored with the lower id as `a`, so either argument order finds the same entry.
  // The normal points toward `a` and must flip with the swap: for slots 9 and 4, (0, 1, 0) is
  // stored as (0, -1, 0).
  if (Less(e.b, e.a)) {
    std::swap(e.a, e.b);
    std::swap(e.identityA, e.identityB);
    e.normal = -e.normal;
  }
  auto& tracked = physics->impl().tracked;
  const auto at = std::lower_bound(tracked.begin(), tracked.end(), e, KeyLess);
  // A pair already in the list keeps its entry, point and normal included.
  if (at != tracked.end() && at->a == e.a && at->b == e.b) return;
  tracked.insert(at, e);
  physics->impl().OpenGroupFor(e);
}

/// The components a collider's callbacks reach, as ids: its object's, then its body object's.
std::vector<ObjectId> Receivers(const Collider& c) {
  // A snapshot of ids, because a callback may add or remove components while the list is being
  // walked.
  std::vector<ObjectId> out;
  auto add = [&out](const GameObject* o) {
    if (!o || !o->activeInHierarchy()) return;
    for (const auto& comp : o->components()) out.push_back(comp->id());
  };
  const GameObject* own = c.gameObject();
  add(own);
  // A body on the collider's own object is skipped here, or its components would be called twice.
  if (const Rigidbody* rb = PhysicsImpl::OwnerOf(c); rb && rb->gameObject() != own) add(rb->gameObject());
  return out;
}

/// The collider while it and its object are still there and active.
Collider* Live(ObjectId id) {
  auto* c = dynamic_cast<Collider*>(Object::Resolve(id));
  return c && c->gameObject() && c->gameObject()->activeInHierarchy() ? c : nullptr;
}

Vec3 BodyVelocity(const Collider& c) {
  const Rigidbody* rb = PhysicsImpl::OwnerOf(c);
  return rb ? rb->velocity() : Vec3(0);
}

template <class Fn>
void SendTo(ObjectId receiver, ObjectId other, Fn&& fn) {
  Collider* self = Live(receiver);
  if (!self || !Live(other)) return;
  // The list is made once, so a component added by a callback is not called in this round.
  for (ObjectId id : Receivers(*self)) {
    auto* comp = dynamic_cast<Component*>(Object::Resolve(id));
    Collider* o = Live(other);
    if (comp && o) fn(*comp, *o);
  }
}

}  // namespace

bool ContactDispatch::TriggerEnter(Collider& a, Collider& b) {
  if (!Ready(a, "trigger enter") || !Ready(b, "trigger enter")) return false;
  // No contact point exists for a trigger, so the midpoint of the two objects stands in, with a
  // zero normal.
  Track(a, b, true, (a.transform().position() + b.transform().position()) * 0.5f, Vec3(0));
  // Taken before the first callback, after which `a` and `b` may no longer exist.
  const ObjectId ia = a.id(), ib = b.id();
  SendTo(ia, ib, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
  SendTo(ib, ia, [](Component& c, Collider& o) { c.OnTriggerEnter(o); });
  return true;
}

bool ContactDispatch::ContactEnter(Collider& a, Collider& b, const Vec3& point, const Vec3& normalTowardA) {
  if (!Ready(a, "contact enter") || !Ready(b, "contact enter")) return false;
  Track(a, b, false, point, normalTowardA);
  // Both velocities are read before any callback, so a change made by the first side does not
  // alter what the second is told. With `a` falling at (0, -5, 0) onto a static `b`, `a` receives
  // (0, 5, 0) and `b` receives (0, -5, 0).
  const Vec3 va = BodyVelocity(a), vb = BodyVelocity(b);
  const ObjectId ia = a.id(), ib = b.id();
  auto send = [&point](ObjectId receiver, ObjectId other, const Vec3& normal, const Vec3& relative) {
    SendTo(receiver, other, [&](Component& c, Collider& o) {
      // Filled anew for each component from the collider just resolved, so its pointers are
      // current for that call.
      Collision col;
      col.collider = &o;
      col.gameObject = o.gameObject();
      col.rigidbody = PhysicsImpl::OwnerOf(o);
      col.point = point;
      col.normal = normal;
      col.relativeVelocity = relative;
      c.OnCollisionEnter(col);
    });
  };
  send(ia, ib, normalTowardA, vb - va);
  send(ib, ia, -normalTowardA, va - vb);
  return true;
}

}  // namespace torvane::engine
