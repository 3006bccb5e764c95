/*
 * Keeps a Bullet world in line with the colliders and rigidbodies that components add, change and
 * remove. Component calls mostly just tear down what is out of date and set structureDirty; Flush
 * then ties each unresolved collider to the nearest body record at or above it, makes the static
 * objects, and builds the bodies last. Changing one collider of a body tears the whole body down,
 * keeping its velocity, so that the next Flush builds its compound afresh. Bullet objects lead
 * back to their records through user index and pointer, which the pair filter and ProxyOf depend
 * on.
 */
#include "engine/core/run_context.h"
#include "engine/physics/physics_world.h"

#include <algorithm>

#include "engine/scene/per_world.h"
#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Bullet takes zero mass to mean an immovable body, so smaller values are raised to this floor: a
// mass of 0 becomes 0.0001, while 2 stays 2.
constexpr float kMinMass = 1e-4f;

// Places a shape at the collider's centre, carried through the object's transform. A btTransform
// holds no scale, so the shape itself has to account for it.
btTransform ColliderPose(const Collider& c) {
  const Transform& t = c.transform();
  return btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.center())));
}

}  // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<PhysicsImpl>(world, *this)) { world.AddSystem(this); }

// Defined here because destroying the unique_ptr needs the full PhysicsImpl, which the header only
// declares.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Install(World& world) { return PerWorld<PhysicsWorld>::Get(world); }

PhysicsWorld& PhysicsWorld::Current() {
  if (PhysicsWorld* p = PerWorld<PhysicsWorld>::Find(World::Current())) return *p;
  throw MissingService("PhysicsWorld: this world has no physics (PhysicsWorld::Install)");
}

PhysicsImpl& PhysicsImpl::Current() { return PhysicsWorld::Current().impl(); }

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->dynamics.getGravity()); }

// Bullet's own setGravity passes the new value on to awake bodies only, so the loop brings it to
// the sleeping ones too. Unbuilt bodies pick it up in Build.
void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->dynamics.setGravity(ToBt(g));
  for (auto& r : impl_->bodies)
    if (r->built) impl_->ApplyGravity(*r);
}

int PhysicsWorld::AddPreStepCallback(StepCallback fn) {
  const int id = impl_->nextCallbackId++;
  impl_->preStep.push_back({id, false, std::make_unique<StepCallback>(std::move(fn))});
  return id;
}

void PhysicsWorld::RemovePreStepCallback(int id) {
  auto& list = impl_->preStep;
  for (auto& hook : list)
    if (hook.id == id) hook.removed = true;
  // a hook may remove itself while it runs: it is destroyed after the step's hooks
  if (!impl_->runningPreStep) std::erase_if(list, [](const auto& h) { return h.removed; });
}

std::size_t PhysicsWorld::bodyCount() const {
  return static_cast<std::size_t>(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& r) { return r->built; }));
}

// Counts colliders, not Bullet objects: ten colliders sharing one group count as 10. A trigger
// riding on a body has its own object but is left out.
std::size_t PhysicsWorld::staticCount() const {
  return static_cast<std::size_t>(
      std::count_if(impl_->proxies.begin(), impl_->proxies.end(), [](const auto& p) { return (p->object || p->group) && !p->body; }));
}

// ---------------------------------------------------------------- PhysicsImpl: setup

PhysicsImpl::PhysicsImpl(World& w, PhysicsWorld& s) : world(w), self(s) {
  dynamics.setGravity(btVector3(0, -9.81f, 0));
  // only moving objects need their bounds refreshed each step (see BuildStatic)
  dynamics.setForceUpdateAllAabbs(false);
  // With this callback set, Bullet no longer compares groups and masks itself; PairFilter decides
  // for each pair.
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  RouteGroupPairs();
  tracked.reserve(64);
  candidates.reserve(64);
  next.reserve(64);
  events.reserve(16);
  receivers.reserve(16);
}

PhysicsImpl::~PhysicsImpl() {
  // Whoever registered callbacks may already be gone.
  preStep.clear();
  // Emptied before the loop below, because TearDown would call each of these.
  bodyRemoved.clear();
  // The components outlive us when the world goes first: let go of them.
  for (auto& r : bodies) {
    TearDown(*r, false);
    // The record dies with this simulation; a null pointer makes BulletBody and OwnerRecord treat
    // the component as not simulated.
    r->rb->record_ = nullptr;
  }
  for (auto& p : proxies) {
    RemoveOwnObject(*p);
    p->collider->proxy_ = nullptr;
  }
  bodies.clear();
  proxies.clear();
}

// Compares the bodies that own the two objects. A body and its own trigger yield the same record,
// so they are refused; a body and a static collider yield a record and null, so they pass; two
// statics yield null twice and are refused. The known flag tells a static's null from that of an
// object this engine did not make.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  auto owner = [](const btCollisionObject* o, bool& known) -> const BodyRecord* {
    known = true;
    if (o->getUserIndex() == kBodyObject) return static_cast<const BodyRecord*>(o->getUserPointer());
    if (o->getUserIndex() == kColliderObject) return static_cast<const ColliderProxy*>(o->getUserPointer())->body;
    if (o->getUserIndex() == kStaticGroupObject) return nullptr;
    known = false;
    return nullptr;
  };
  bool known0 = false, known1 = false;
  const BodyRecord* b0 = owner(o0, known0);
  const BodyRecord* b1 = owner(o1, known1);
  if (!known0 || !known1) {
    // objects added straight to Bullet keep Bullet's own group/mask rule
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
  }
  if (!b0 && !b1) return false;
  return b0 != b1;
}

ColliderProxy* ProxyOf(const btCollisionObject* object, int childIndex) {
  if (!object) return nullptr;
  if (object->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(object->getUserPointer());
  if (object->getUserIndex() == kStaticGroupObject) {
    const auto* g = static_cast<const StaticGroup*>(object->getUserPointer());
    return childIndex >= 0 && childIndex < static_cast<int>(g->parts.size()) ? g->parts[static_cast<std::size_t>(childIndex)]
                                                                           : nullptr;
  }
  if (object->getUserIndex() != kBodyObject) return nullptr;
  const auto* r = static_cast<const BodyRecord*>(object->getUserPointer());
  if (r->solids.empty()) return nullptr;
  // Solids are stored in compound child order. An index outside the list, such as -1 when no child
  // is named, falls back to the first solid, whereas a static group answers null.
  if (childIndex >= 0 && childIndex < static_cast<int>(r->solids.size())) return r->solids[childIndex];
  return r->solids.front();
}

// ---------------------------------------------------------------- calls from the components

void PhysicsImpl::AddCollider(Collider& c) {
  if (c.proxy_) return;
  auto p = std::make_unique<ColliderProxy>();
  p->world = this;
  p->collider = &c;
  p->id = c.id();
  c.proxy_ = p.get();
  proxies.push_back(std::move(p));
  // Nothing is built yet: the proxy starts unresolved, and the next Flush finds its owner.
  structureDirty = true;
}

void PhysicsImpl::RemoveCollider(Collider& c) {
  ColliderProxy* p = c.proxy_;
  if (!p) return;
  // The proxy owns a shape that a compound or group may still point to, so it is detached before
  // it is erased below. For a part of a body this tears down the whole body.
  Unresolve(*p);
  PurgePairs(p->id);
  c.proxy_ = nullptr;
  std::erase_if(proxies, [p](const auto& up) { return up.get() == p; });
}

void PhysicsImpl::ColliderChanged(Collider& c) {
  if (c.proxy_) Unresolve(*c.proxy_);
}

void PhysicsImpl::AddRigidbody(Rigidbody& rb) {
  if (rb.record_) return;
  auto r = std::make_unique<BodyRecord>();
  r->world = this;
  r->rb = &rb;
  r->id = rb.id();
  rb.record_ = r.get();
  bodies.push_back(std::move(r));
  // Colliders at and below the body now belong to it (or to a body between).
  const Transform& root = rb.transform();
  // Unresolve tears down the body a collider belonged to until now, so an outer body gives up
  // these parts and is rebuilt without them.
  for (auto& p : proxies)
    if (p->collider->transform().IsChildOf(root)) Unresolve(*p);
  structureDirty = true;
}

void PhysicsImpl::RemoveRigidbody(Rigidbody& rb) {
  BodyRecord* r = rb.record_;
  if (!r) return;
  TearDown(*r, false);
  // A body that leaves the simulation comes back at rest.
  rb.velocity_ = Vec3(0);
  rb.angularVelocity_ = Vec3(0);
  // The next Flush looks further up the hierarchy and hands these colliders to an outer body, or
  // makes them static if there is none. The pointers must be cleared before the record is erased.
  for (auto& p : proxies)
    if (p->body == r) {
      p->body = nullptr;
      p->resolved = false;
    }
  rb.record_ = nullptr;
  std::erase_if(bodies, [r](const auto& up) { return up.get() == r; });
  structureDirty = true;
}

void PhysicsImpl::RigidbodyChanged(Rigidbody& rb) {
  BodyRecord* r = rb.record_;
  // An unbuilt body needs nothing here, since Build reads the current mass and flags.
  if (!r || !r->built) return;
  ApplyMotionType(*r);
}

void PhysicsImpl::RigidbodyReshaped(Rigidbody& rb) {
  if (rb.record_) TearDown(*rb.record_, true);
}

// Walks from the collider's own object towards the root and stops at the first Rigidbody that has
// a record. One without a record is passed over, so its colliders go to the next body up or become
// static.
BodyRecord* PhysicsImpl::OwnerRecord(const Collider& c) {
  for (GameObject* o = c.gameObject(); o;) {
    for (const auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_) return rb->record_;
    Transform* parent = o->transform().parent();
    o = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

Rigidbody* PhysicsImpl::OwnerOf(const Collider& c) {
  if (c.proxy_ && c.proxy_->resolved) return c.proxy_->body ? c.proxy_->body->rb : nullptr;
  BodyRecord* r = OwnerRecord(c);
  return r ? r->rb : nullptr;
}

// ---------------------------------------------------------------- structure

void PhysicsImpl::Flush() {
  if (!structureDirty) return;
  // By index: resolving may tear bodies down, which runs the body-removed callbacks.
  for (std::size_t i = 0; i < proxies.size(); ++i)
    if (!proxies[i]->resolved) Resolve(*proxies[i]);
  // Bodies wait until the colliders have their owners, because Build gathers its parts from
  // resolved proxies. Bodies torn down by the first loop are rebuilt here as well.
  for (std::size_t i = 0; i < bodies.size(); ++i)
    if (!bodies[i]->built) Build(*bodies[i]);
  // Cleared only after both loops, since a TearDown inside Resolve sets it again.
  structureDirty = false;
  BoundGroups();
  SettleNewStatics();
}

// When five colliders join one built body, the first call tears it down and the other four find it
// unbuilt, so Flush rebuilds it once.
void PhysicsImpl::Resolve(ColliderProxy& p) {
  p.resolved = true;
  p.body = OwnerRecord(*p.collider);
  if (p.body) {
    // the body gains a part: rebuilt below in Flush
    TearDown(*p.body, true);
  } else {
    BuildStatic(p);
  }
}

// The body's other parts keep their owner and stay resolved, so they rejoin it in the next Build
// without a new search.
void PhysicsImpl::Unresolve(ColliderProxy& p) {
  if (p.body) TearDown(*p.body, true);
  else RemoveOwnObject(p);
  p.body = nullptr;
  p.resolved = false;
  structureDirty = true;
}

void PhysicsImpl::BuildStatic(ColliderProxy& p) {
  p.trigger = p.collider->isTrigger();
  p.shape = BuildShape(p, false);
  // The collider stays resolved with no object, so Flush does not retry it until something
  // unresolves it.
  if (!p.shape) return;
  const Transform& t = p.collider->transform();
  const btTransform pose = ColliderPose(*p.collider);
  if (Groupable(p, pose)) {
    JoinGroup(p, pose);
    p.lastScale = t.lossyScale();
    p.Placed(p.collider->transform());
    return;
  }
  p.object = std::make_unique<btCollisionObject>();
  p.object->setCollisionShape(p.shape.get());
  p.object->setWorldTransform(pose);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  p.object->setCollisionFlags(flags);
  // Asleep, Bullet leaves its bounds alone each step; SyncStatics refreshes them when it moves.
  p.object->setActivationState(ISLAND_SLEEPING);
  p.object->setUserIndex(kColliderObject);
  p.object->setUserPointer(&p);
  // PairFilter goes by owner for the engine's own objects, so group and mask matter against
  // foreign objects and in Bullet queries that test them.
  if (p.trigger)
    dynamics.addCollisionObject(p.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
  else
    dynamics.addCollisionObject(p.object.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  p.lastScale = t.lossyScale();
  p.Placed(p.collider->transform());
}

// Frees users before what they use: the object leaves the world before its shape goes, and the
// shape before the mesh arrays it reads. TearDown also calls this for solid parts, which have no
// object, to free their shapes.
void PhysicsImpl::RemoveOwnObject(ColliderProxy& p) {
  p.StopWatching();
  if (p.group) LeaveGroup(p);
  if (p.object) {
    dynamics.removeCollisionObject(p.object.get());
    p.object.reset();
  }
  p.shape.reset();
  p.meshInterface.reset();
  p.meshVertices.clear();
  p.meshIndices.clear();
  p.childIndex = -1;
}

void PhysicsImpl::Build(BodyRecord& r) {
  Rigidbody& rb = *r.rb;
  const Transform& t = rb.transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  const btTransform pose = BodyPose(rb, position, rotation);
  // Parts are placed relative to the body frame, whose origin is the centre of mass. For an
  // unrotated, unscaled object at x = 10 with its centre of mass at 1 and a collider centred at 3,
  // the pose is at 11, the collider at 13, and its local offset is 2.
  const btTransform toBody = pose.inverse();

  r.solids.clear();
  r.triggers.clear();
  r.compound = std::make_unique<btCompoundShape>(true, 4);
  for (auto& up : proxies) {
    ColliderProxy& p = *up;
    if (p.body != &r || !p.resolved) continue;
    p.trigger = p.collider->isTrigger();
    p.shape = BuildShape(p, true);
    if (!p.shape) continue;
    const btTransform local = toBody * ColliderPose(*p.collider);
    // The no-response flag applies to a whole collision object, so a trigger cannot be a child of
    // the solid compound. It gets a kinematic object of its own, placed by its stored offset.
    if (p.trigger) {
      p.offset = local;
      p.object = std::make_unique<btCollisionObject>();
      p.object->setCollisionShape(p.shape.get());
      p.object->setWorldTransform(pose * local);
      p.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      p.object->forceActivationState(DISABLE_DEACTIVATION);
      p.object->setUserIndex(kColliderObject);
      p.object->setUserPointer(&p);
      dynamics.addCollisionObject(p.object.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
      r.triggers.push_back(&p);
    } else {
      // Taken before the child is added, so it equals the new child's index and its position in
      // solids, which ProxyOf relies on.
      p.childIndex = r.compound->getNumChildShapes();
      r.compound->addChildShape(local, p.shape.get());
      r.solids.push_back(&p);
    }
  }

  const float mass = std::max(rb.mass_, kMinMass);
  r.localInertia = btVector3(0, 0, 0);
  // A body without solid parts keeps zero inertia, which Bullet turns into a zero inverse, so
  // torques do not turn it.
  if (r.compound->getNumChildShapes() > 0) r.compound->calculateLocalInertia(mass, r.localInertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r.compound.get(), r.localInertia);
  info.m_startWorldTransform = pose;
  info.m_linearDamping = 0;  // drag is ours, applied per step
  info.m_angularDamping = 0;
  r.body = std::make_unique<btRigidBody>(info);
  r.body->setUserIndex(kBodyObject);
  r.body->setUserPointer(&r);
  // Added as a dynamic body so that Bullet integrates it once the kinematic flag is cleared.
  dynamics.addRigidBody(r.body.get());
  r.built = true;
  // Must follow addRigidBody, which hands the body the world's gravity; ApplyGravity, called from
  // here, takes it away again where it is not wanted.
  ApplyMotionType(r);
  // After a rebuild these are the velocities TearDown saved, so a moving body carries on.
  if (!rb.isKinematic_) {
    r.body->setLinearVelocity(ToBt(rb.velocity_));
    r.body->setAngularVelocity(rb.freezeRotation_ ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity_));
  }
  r.lastMatrix = t.localToWorldMatrix();
  r.matchedCount = t.changeCount();
  r.asleepSteps = 0;
  r.idle = false;
  r.builtScale = t.lossyScale();
  // Both ends of the interpolation start at the same pose, so nothing is blended from an older
  // place.
  r.prevPosition = r.currPosition = position;
  r.prevRotation = r.currRotation = rotation;
  r.preLinear = r.body->getLinearVelocity();
  r.preAngular = r.body->getAngularVelocity();
  r.triggersResting = false;
  SyncTriggers(r);
}

void PhysicsImpl::TearDown(BodyRecord& r, bool keepVelocity) {
  if (!r.built) return;
  if (keepVelocity && !r.rb->isKinematic_) {
    r.rb->velocity_ = FromBt(r.body->getLinearVelocity());
    r.rb->angularVelocity_ = FromBt(r.body->getAngularVelocity());
  }
  notifyingRemoval = true;
  // Runs while the body is still whole and in the world, so a callback can detach whatever refers
  // to it.
  for (std::size_t i = 0; i < bodyRemoved.size(); ++i) {
    const bullet::BodyRemovedCallback fn = bodyRemoved[i].second;  // the list may grow meanwhile
    if (fn) fn(*r.rb, *r.body);
  }
  notifyingRemoval = false;
  for (ColliderProxy* p : r.triggers) RemoveOwnObject(*p);
  dynamics.removeRigidBody(r.body.get());
  r.body.reset();
  r.compound.reset();
  // The compound held bare pointers to these shapes, so they are freed after it.
  for (ColliderProxy* p : r.solids) RemoveOwnObject(*p);
  r.solids.clear();
  r.triggers.clear();
  r.built = false;
  structureDirty = true;
}

void PhysicsImpl::ApplyMotionType(BodyRecord& r) {
  Rigidbody& rb = *r.rb;
  btRigidBody& b = *r.body;
  const float mass = std::max(rb.mass_, kMinMass);
  if (rb.isKinematic_) {
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps(0) marks the body static; it is kinematic, and must stay among the moving ones
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const bool wasKinematic = b.isKinematicObject();
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (r.compound->getNumChildShapes() > 0) r.compound->calculateLocalInertia(mass, r.localInertia);
    b.setMassProps(mass, r.localInertia);
    if (wasKinematic) {
      b.setLinearVelocity(btVector3(0, 0, 0));
      b.setAngularVelocity(btVector3(0, 0, 0));
      // Leaving DISABLE_DEACTIVATION takes a forced change, as activate does not override it;
      // without this, a body that was once kinematic would never fall asleep.
      b.forceActivationState(ACTIVE_TAG);
    }
    b.activate(true);
  }
  b.setAngularFactor(rb.freezeRotation_ ? 0.0f : 1.0f);
  if (rb.freezeRotation_) b.setAngularVelocity(btVector3(0, 0, 0));
  // setMassProps changes the local inverse inertia; this carries it into the world-space tensor
  // that the solver uses.
  b.updateInertiaTensor();
  ApplyGravity(r);
}

// Bullet stores gravity as a force scaled by mass, so after a change of mass or motion type this
// has to run after setMassProps.
void PhysicsImpl::ApplyGravity(BodyRecord& r) {
  btRigidBody& b = *r.body;
  if (r.rb->useGravity_ && !r.rb->isKinematic_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(dynamics.getGravity());
  } else {
    // The flag stops a later change of world gravity from reaching this body, and the zero below
    // removes what it already has.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
}

void PhysicsImpl::PurgePairs(ObjectId id) {
  std::erase_if(tracked, [id](const PairEntry& e) { return e.a == id || e.b == id; });
  // A group ends unreported with its last pair; one whose first pair went on with the others
  // leaves with one of those.
  std::erase_if(contactGroups, [this](ContactGroup& g) {
    // A pair's ids are ordered a before b, so equal ids name no pair and there is nothing to look
    // for.
    if (g.first.a != g.first.b) {
      for (const PairEntry& e : tracked)
        if (e.a == g.first.a && e.b == g.first.b) return false;
    }
    // If colliders 1 and 2 of a body both touch collider 9 and 1 is removed, the group stays open
    // and takes (2, 9) as its first pair. Removing 9 drops both pairs, and the group closes
    // without an event.
    for (const PairEntry& e : tracked)
      if (SameGroup(GroupOf(e), g)) {
        g.first = e;
        return false;
      }
    return true;
  });
}

btRigidBody* PhysicsImpl::BulletBody(Rigidbody& rb) { return rb.record_ ? rb.record_->world->Live(*rb.record_) : nullptr; }

// Flush builds everything that is pending, not just this body, so asking for one body can also
// tear down others and run their removal callbacks.
btRigidBody* PhysicsImpl::Live(BodyRecord& r) {
  if (!r.built) Flush();
  return r.built ? r.body.get() : nullptr;
}

}  // namespace torvane::engine
