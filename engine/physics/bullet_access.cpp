/*
 * Maps between the engine's physics components and the Bullet objects that simulate them. User
 * indices tell which record a Bullet object's user pointer holds, so the index is checked before
 * each cast.
 */
#include "engine/physics/bullet_access.h"

#include "engine/physics/physics_world_impl.h"

namespace torvane::engine::bullet {

btDiscreteDynamicsWorld& DynamicsWorld(PhysicsWorld& physics) { return physics.impl().dynamics; }

btRigidBody* Body(Rigidbody& rb) { return PhysicsImpl::BulletBody(rb); }

Rigidbody* RigidbodyOf(const btCollisionObject* object) {
  // The index test also turns away objects added straight to Bullet, whose user pointer is not a
  // BodyRecord.
  if (!object || object->getUserIndex() != kBodyObject) return nullptr;
  return static_cast<const BodyRecord*>(object->getUserPointer())->rb;
}

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  ColliderProxy* p = ProxyOf(object, childIndex);
  return p ? p->collider : nullptr;
}

bool IsTrigger(const btCollisionObject* object) {
  return object && object->getUserIndex() == kColliderObject &&
         static_cast<const ColliderProxy*>(object->getUserPointer())->trigger;
}

int AddBodyRemovedCallback(PhysicsWorld& physics, BodyRemovedCallback fn) {
  PhysicsImpl& m = physics.impl();
  const int id = m.nextCallbackId++;
  // Nulled entries are dropped here, except while TearDown walks the list by index, when erasing
  // would shift entries it has yet to reach.
  if (!m.notifyingRemoval) std::erase_if(m.bodyRemoved, [](const auto& e) { return !e.second; });
  m.bodyRemoved.emplace_back(id, std::move(fn));
  return id;
}

void RemoveBodyRemovedCallback(PhysicsWorld& physics, int id) {
  // Nulled rather than erased: it may be called from inside one of these callbacks.
  for (auto& [cid, fn] : physics.impl().bodyRemoved)
    if (cid == id) fn = nullptr;
}

}  // namespace torvane::engine::bullet
