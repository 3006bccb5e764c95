// The fixed step of PhysicsWorld: following transforms, stepping Bullet, writing poses back, and the
// trigger and contact callbacks.
#include <algorithm>
#include <cmath>

#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

using bullet::FromBt;
using bullet::ToBt;

namespace {

bool Less(ObjectId x, ObjectId y) { return x.slot != y.slot ? x.slot < y.slot : x.generation < y.generation; }
bool KeyLess(const PairEntry& x, const PairEntry& y) { return x.a != y.a ? Less(x.a, y.a) : Less(x.b, y.b); }
bool SameKey(const PairEntry& x, const PairEntry& y) { return x.a == y.a && x.b == y.b; }

/// What a collider is in contacts: the body it belongs to, or itself.
ObjectId IdentityOf(const ColliderProxy& p) { return p.body ? p.body->id : p.id; }

btTransform ColliderPose(const Collider& c, const glm::mat4& objectMatrix) {
  const Vec3 at(objectMatrix * glm::vec4(c.center(), 1.0f));
  return btTransform(ToBt(c.transform().rotation()), ToBt(at));
}

bool Dynamic(const ColliderProxy& p) { return p.body && !p.body->rb->isKinematic(); }

/// Velocity of the proxy's body at a world point, from its velocities before the step.
Vec3 PointVelocity(const ColliderProxy& p, const btVector3& point) {
  if (!p.body || !p.body->built) return Vec3(0);
  const BodyRecord& r = *p.body;
  const btVector3 rel = point - r.body->getCenterOfMassPosition();
  return FromBt(r.preLinear + r.preAngular.cross(rel));
}

float Clamp01(double x) { return static_cast<float>(x < 0 ? 0 : (x > 1 ? 1 : x)); }

}  // namespace

// As Bullet's own, for the bodies that are awake. A body woken later in the step keeps the
// prediction from when it fell asleep, which is its pose: it has not moved since.
void RestingDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// ---------------------------------------------------------------- the frame hooks

void PhysicsWorld::OnFixedStep(double dt) {
  PhysicsImpl& m = *impl_;
  m.Flush();
  m.SyncStatics();
  for (auto& r : m.bodies) {
    if (!r->built) continue;
    r->movedThisStep = false;
    r->idle = m.Idle(*r);
    if (r->idle) continue;
    m.FollowTransform(*r);
    if (!r->built) continue;  // rescaled: rebuilt below
    btRigidBody& b = *r->body;
    if (r->hasMovePosition || r->hasMoveRotation) {
      Vec3 p;
      Quat q;
      ObjectPose(*r->rb, b.getWorldTransform(), p, q);
      if (r->hasMovePosition) p = r->movePosition;
      if (r->hasMoveRotation) q = r->moveRotation;
      r->hasMovePosition = r->hasMoveRotation = false;
      if (b.isKinematicObject()) {
        // only the target pose: Bullet derives the kinematic velocity from the move
        b.setWorldTransform(BodyPose(*r->rb, p, q));
        r->movedThisStep = true;
      } else {
        m.Teleport(*r, p, q);
      }
    }
    if (!b.isKinematicObject() && b.isActive()) {
      const float dtf = static_cast<float>(dt);
      b.setLinearVelocity(b.getLinearVelocity() * std::max(0.0f, 1.0f - r->rb->drag * dtf));
      b.setAngularVelocity(b.getAngularVelocity() * std::max(0.0f, 1.0f - r->rb->angularDrag * dtf));
    }
  }

  m.runningPreStep = true;
  for (std::size_t i = 0; i < m.preStep.size(); ++i)
    if (!m.preStep[i].removed) (*m.preStep[i].fn)(dt);
  m.runningPreStep = false;
  std::erase_if(m.preStep, [](const auto& h) { return h.removed; });
  m.Flush();  // rescaled bodies, and colliders the callbacks enabled

  for (auto& r : m.bodies) {
    if (!r->built) continue;
    const bool asleep = !r->body->isActive();
    if (r->idle && asleep) continue;  // a pre-step callback may have woken it
    r->idle = false;
    r->asleepSteps = asleep ? r->asleepSteps + 1 : 0;
    ObjectPose(*r->rb, r->body->getWorldTransform(), r->prevPosition, r->prevRotation);
    r->currPosition = r->prevPosition;
    r->currRotation = r->prevRotation;
    r->preLinear = r->body->getLinearVelocity();
    r->preAngular = r->body->getAngularVelocity();
    m.SyncTriggers(*r);
  }

  // maxSubSteps 0: exactly one internal step of dt, with no interpolation of Bullet's own
  m.dynamics.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));

  for (auto& r : m.bodies) {
    if (!r->built) continue;
    const btRigidBody& b = *r->body;
    if (r->idle && !b.isActive()) continue;
    r->idle = false;
    if ((!b.isKinematicObject() && b.isActive()) || r->movedThisStep) m.WriteBack(*r);
    m.SyncTriggers(*r);
  }
  m.ScanPairs();
  m.Dispatch();
}

void PhysicsWorld::OnSceneLoaded() { impl_->Flush(); }

void PhysicsWorld::OnUpdate(double) {
  PhysicsImpl& m = *impl_;
  const float alpha = Clamp01((m.world.time() - m.world.fixedTime()) / World::kFixedDeltaTime);
  for (auto& r : m.bodies) {
    if (!r->built || r->rb->interpolation == RigidbodyInterpolation::None || r->rb->isKinematic()) continue;
    // asleep since before the last step, and drawn there already
    if (r->idle && m.Idle(*r)) continue;
    if (m.FollowTransform(*r)) continue;  // set from code: that pose wins over a drawn one
    Vec3 p;
    Quat q;
    if (r->rb->interpolation == RigidbodyInterpolation::Interpolate) {
      p = glm::mix(r->prevPosition, r->currPosition, alpha);
      q = glm::slerp(r->prevRotation, r->currRotation, alpha);
    } else {
      const float ahead = alpha * static_cast<float>(World::kFixedDeltaTime);
      p = r->currPosition + FromBt(r->body->getLinearVelocity()) * ahead;
      const Vec3 w = FromBt(r->body->getAngularVelocity());
      const float angle = glm::length(w) * ahead;
      q = angle > 1e-6f ? glm::normalize(glm::angleAxis(angle, glm::normalize(w)) * r->currRotation) : r->currRotation;
    }
    Transform& t = r->rb->transform();
    t.SetPosition(p);
    t.SetRotation(q);
    r->lastMatrix = t.localToWorldMatrix();
    r->matchedCount = t.changeCount();
  }
}

// ---------------------------------------------------------------- following transforms

void ColliderProxy::Placed(Transform& t) {
  if (!watched) {
    t.Watch();
    watched = t.gameObject().id();
  }
  placedCount = t.changeCount();
  world->newStatics = true;
}

void ColliderProxy::StopWatching() {
  if (!watched) return;
  if (auto* o = dynamic_cast<GameObject*>(Object::Resolve(watched))) o->transform().Unwatch();
  watched = {};
}

void PhysicsImpl::SettleNewStatics() {
  if (!newStatics) return;
  newStatics = false;
  // The tree broadphase takes new objects into its moving set and moves those still resting to
  // its fixed set one stage later, two passes on: for a whole level that is a long step.
  for (int pass = 0; pass < 2; ++pass) broadphase.calculateOverlappingPairs(&dispatcher);
}

// Only the static objects whose transforms moved are visited: idle ones cost nothing per step.
void PhysicsImpl::SyncStatics() {
  world.TakeMovedWatched(moved);
  for (ObjectId id : moved) {
    auto* o = dynamic_cast<GameObject*>(Object::Resolve(id));
    if (!o) continue;
    const Transform& t = o->transform();
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      auto* c = dynamic_cast<Collider*>(o->components()[i].get());
      if (!c || !c->proxy_) continue;
      ColliderProxy& p = *c->proxy_;
      if (p.world != this || !(p.object || p.group) || p.body || p.watched != id || t.changeCount() == p.placedCount)
        continue;
      if (t.lossyScale() != p.lastScale) {
        RemoveOwnObject(p);
        BuildStatic(p);
        continue;
      }
      const btTransform pose = ColliderPose(*c, t.localToWorldMatrix());
      if (p.group) {
        MoveInGroup(p, pose);
      } else {
        p.object->setWorldTransform(pose);
        dynamics.updateSingleAabb(p.object.get());
      }
      p.placedCount = t.changeCount();
    }
  }
  BoundGroups();
}

// A sleeping body that began a step asleep has its poses from before and after the step equal and
// its velocities zero; while nobody moves it or sets its transform, there is nothing to do for it.
bool PhysicsImpl::Idle(const BodyRecord& r) const {
  const btRigidBody& b = *r.body;
  return r.asleepSteps > 0 && !b.isActive() && !b.isKinematicObject() && !r.hasMovePosition && !r.hasMoveRotation &&
         r.rb->transform().changeCount() == r.matchedCount;
}

bool PhysicsImpl::FollowTransform(BodyRecord& r) {
  const Transform& t = r.rb->transform();
  const glm::mat4 m = t.localToWorldMatrix();
  if (m == r.lastMatrix) return false;
  if (t.lossyScale() != r.builtScale) {
    TearDown(r, true);
    return true;
  }
  Teleport(r, t.position(), t.rotation());
  return true;
}

void PhysicsImpl::Teleport(BodyRecord& r, const Vec3& position, const Quat& rotation) {
  btRigidBody& b = *r.body;
  const btTransform pose = BodyPose(*r.rb, position, rotation);
  // both transforms: a kinematic body that is placed, not moved, gets no velocity from the jump
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  b.activate(true);
  dynamics.updateSingleAabb(&b);
  r.prevPosition = r.currPosition = position;
  r.prevRotation = r.currRotation = rotation;
  r.lastMatrix = r.rb->transform().localToWorldMatrix();
  r.matchedCount = r.rb->transform().changeCount();
  r.asleepSteps = 0;
  r.idle = false;
  SyncTriggers(r);
}

void PhysicsImpl::WriteBack(BodyRecord& r) {
  Vec3 p;
  Quat q;
  ObjectPose(*r.rb, r.body->getWorldTransform(), p, q);
  Transform& t = r.rb->transform();
  t.SetPosition(p);
  t.SetRotation(q);
  r.currPosition = p;
  r.currRotation = q;
  r.lastMatrix = t.localToWorldMatrix();
  r.matchedCount = t.changeCount();
}

// Triggers ride with their body and rest with it: while it sleeps Bullet neither refreshes their
// bounds nor tests them against other sleeping things, and they are not placed again.
void PhysicsImpl::SyncTriggers(BodyRecord& r) {
  if (r.triggers.empty()) return;
  const bool awake = r.body->isActive();
  if (!awake && r.triggersResting) return;
  const btTransform& pose = r.body->getWorldTransform();
  for (ColliderProxy* p : r.triggers) {
    btCollisionObject& o = *p->object;
    o.setWorldTransform(pose * p->offset);
    if (awake) {
      o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      o.forceActivationState(ISLAND_SLEEPING);
      dynamics.updateSingleAabb(&o);  // the bounds it rests with
    }
  }
  r.triggersResting = !awake;
}

// ---------------------------------------------------------------- pairs and callbacks

bool PhysicsImpl::Resting(const PairEntry& e) const {
  const btPersistentManifold* man = e.manifold;
  if (!man) return false;
  // still the same live contact (manifolds are pooled and their slots reused)
  const int index = man->m_index1a;
  if (index < 0 || index >= dispatcher.getNumManifolds() || dispatcher.getManifoldByIndexInternal(index) != man) return false;
  if (man->getBody0() != e.object0 || man->getBody1() != e.object1 || man->getNumContacts() == 0) return false;
  return !e.object0->isActive() && !e.object1->isActive();
}

void PhysicsImpl::ScanPairs() {
  candidates.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(i);
    const int n = man->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    // Bullet did not look at two sleeping objects this step: what they touch is what was tracked.
    if (!o0->isActive() && !o1->isActive()) continue;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = man->getContactPoint(j);
      ColliderProxy* p0 = ProxyOf(o0, pt.m_index0);
      ColliderProxy* p1 = ProxyOf(o1, pt.m_index1);
      if (!p0 || !p1 || p0 == p1) continue;
      PairEntry e;
      e.trigger = p0->trigger || p1->trigger;
      // solid contacts need something that moves by itself; kinematic and static parts only pass
      if (!e.trigger && !Dynamic(*p0) && !Dynamic(*p1)) continue;
      e.a = p0->id;
      e.b = p1->id;
      e.identityA = IdentityOf(*p0);
      e.identityB = IdentityOf(*p1);
      e.distance = pt.getDistance();
      const btVector3 mid = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
      e.point = FromBt(mid);
      e.normal = FromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
      e.velocityA = PointVelocity(*p0, mid);
      e.velocityB = PointVelocity(*p1, mid);
      e.manifold = man;
      e.object0 = o0;
      e.object1 = o1;
      if (Less(e.b, e.a)) {
        std::swap(e.a, e.b);
        std::swap(e.identityA, e.identityB);
        std::swap(e.velocityA, e.velocityB);
        e.normal = -e.normal;
      }
      candidates.push_back(e);
    }
  }
  // one entry per pair, its deepest point
  std::sort(candidates.begin(), candidates.end(), [](const PairEntry& x, const PairEntry& y) {
    if (!SameKey(x, y)) return KeyLess(x, y);
    return x.distance < y.distance;
  });
  candidates.erase(std::unique(candidates.begin(), candidates.end(), SameKey), candidates.end());

  next.clear();
  events.clear();
  bool changed = false;
  std::size_t i = 0, j = 0;
  while (i < tracked.size() || j < candidates.size()) {
    if (j == candidates.size() || (i < tracked.size() && KeyLess(tracked[i], candidates[j]))) {
      if (Resting(tracked[i])) next.push_back(tracked[i]);
      else changed = true;
      ++i;
    } else if (i == tracked.size() || KeyLess(candidates[j], tracked[i])) {
      const PairEntry& c = candidates[j];
      // Solids touch from Bullet's first contact point (within its contact margin), the step in which
      // the solver starts acting, so the approach speed is still there to report. Triggers wait for a
      // real overlap. Either lasts while Bullet keeps any point of the pair, so resting does not flicker.
      if (!c.trigger || c.distance <= 0) {
        next.push_back(c);
        changed = true;
      }
      ++j;
    } else {
      next.push_back(candidates[j]);
      ++i;
      ++j;
    }
  }
  tracked.swap(next);
  // the same pairs make the same groups: nothing opens or closes
  if (changed) RegroupPairs();
}

// A body meets something once, however many of its colliders touch it and in whichever steps they
// begin and end: a car's shell and its body box crossing a line are one crossing.
void PhysicsImpl::RegroupPairs() {
  nextContactGroups.clear();
  for (const PairEntry& e : tracked) nextContactGroups.push_back(GroupOf(e));
  std::sort(nextContactGroups.begin(), nextContactGroups.end(), [](const ContactGroup& x, const ContactGroup& y) {
    if (!SameGroup(x, y)) return GroupLess(x, y);
    return x.first.distance < y.first.distance;  // a group opened by several pairs at once shows its deepest
  });
  nextContactGroups.erase(std::unique(nextContactGroups.begin(), nextContactGroups.end(), SameGroup),
                          nextContactGroups.end());
  std::size_t i = 0, j = 0;
  while (i < contactGroups.size() || j < nextContactGroups.size()) {
    if (j == nextContactGroups.size() || (i < contactGroups.size() && GroupLess(contactGroups[i], nextContactGroups[j]))) {
      if (contactGroups[i].trigger) events.push_back({PairEvent::kTriggerExit, contactGroups[i].first});
      ++i;
    } else if (i == contactGroups.size() || GroupLess(nextContactGroups[j], contactGroups[i])) {
      const ContactGroup& g = nextContactGroups[j];
      events.push_back({g.trigger ? PairEvent::kTriggerEnter : PairEvent::kContactEnter, g.first});
      ++j;
    } else {
      // still open: it leaves with the colliders it entered with
      nextContactGroups[j].first = contactGroups[i].first;
      ++i;
      ++j;
    }
  }
  contactGroups.swap(nextContactGroups);
}

bool PhysicsImpl::OpenGroupFor(const PairEntry& e) {
  const ContactGroup g = GroupOf(e);
  const auto at = std::lower_bound(contactGroups.begin(), contactGroups.end(), g, GroupLess);
  if (at != contactGroups.end() && SameGroup(*at, g)) return false;
  contactGroups.insert(at, g);
  return true;
}

void PhysicsImpl::Dispatch() {
  // Callbacks may enable, disable or destroy anything: each side is looked up again before its call.
  for (std::size_t k = 0; k < events.size(); ++k) {
    const PairEvent ev = events[k];
    switch (ev.kind) {
      case PairEvent::kTriggerEnter:
      case PairEvent::kTriggerExit: {
        const bool enter = ev.kind == PairEvent::kTriggerEnter;
        SendTrigger(ev.pair.a, ev.pair.b, enter);
        SendTrigger(ev.pair.b, ev.pair.a, enter);
        break;
      }
      case PairEvent::kContactEnter:
        SendContact(ev.pair.a, ev.pair.b, ev.pair, true);
        SendContact(ev.pair.b, ev.pair.a, ev.pair, false);
        break;
    }
  }
  events.clear();
}

Collider* PhysicsImpl::SimulatedCollider(ObjectId id) {
  auto* c = dynamic_cast<Collider*>(Object::Resolve(id));
  return c && c->proxy_ && c->gameObject() && c->gameObject()->activeInHierarchy() ? c : nullptr;
}

// Physics callbacks never nest (a callback cannot step the world), so one receiver list serves all.
void PhysicsImpl::CollectReceivers(Collider& c) {
  receivers.clear();
  auto add = [this](GameObject* o) {
    if (!o || !o->activeInHierarchy()) return;
    for (const auto& comp : o->components()) receivers.push_back(comp->id());
  };
  GameObject* own = c.gameObject();
  add(own);
  if (Rigidbody* rb = OwnerOf(c); rb && rb->gameObject() != own) add(rb->gameObject());
}

void PhysicsImpl::SendTrigger(ObjectId receiver, ObjectId other, bool enter) {
  Collider* self = SimulatedCollider(receiver);
  Collider* them = SimulatedCollider(other);
  if (!self || !them) return;
  CollectReceivers(*self);
  for (std::size_t i = 0; i < receivers.size(); ++i) {
    auto* comp = dynamic_cast<Component*>(Object::Resolve(receivers[i]));
    Collider* o = SimulatedCollider(other);
    if (!comp || !o) continue;
    if (enter) comp->OnTriggerEnter(*o);
    else comp->OnTriggerExit(*o);
  }
}

void PhysicsImpl::SendContact(ObjectId receiver, ObjectId other, const PairEntry& pair, bool receiverIsA) {
  Collider* self = SimulatedCollider(receiver);
  Collider* them = SimulatedCollider(other);
  if (!self || !them) return;
  CollectReceivers(*self);
  for (std::size_t i = 0; i < receivers.size(); ++i) {
    auto* comp = dynamic_cast<Component*>(Object::Resolve(receivers[i]));
    Collider* o = SimulatedCollider(other);
    if (!comp || !o) continue;
    Collision col;
    col.collider = o;
    col.gameObject = o->gameObject();
    col.rigidbody = OwnerOf(*o);
    col.point = pair.point;
    col.normal = receiverIsA ? pair.normal : -pair.normal;
    col.relativeVelocity = receiverIsA ? pair.velocityB - pair.velocityA : pair.velocityA - pair.velocityB;
    comp->OnCollisionEnter(col);
  }
}

}  // namespace torvane::engine
