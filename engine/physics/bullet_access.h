#pragma once
// Internal to engine/ and platform/ sources (.cpp only — never include it from a header, and never
// from game/). It opens the Bullet side of PhysicsWorld for code that drives Bullet directly, such as
// the raycast vehicle:
//
// - A Rigidbody's btRigidBody frame is its object's pose shifted by Rigidbody::centerOfMass (in the
//   object's rotated frame); its shape is a btCompoundShape of the object's solid colliders.
// - The btRigidBody of a Rigidbody is replaced when its colliders change and removed while the
//   object is inactive; BodyRemovedCallback runs just before either, so anything holding the pointer
//   (a btRaycastVehicle) must let go there and fetch Body() again later.
// - Work that must happen inside every fixed step goes in PhysicsWorld::AddPreStepCallback: it runs
//   after bodies follow their transforms and drag is applied, just before the world steps once by dt.
//   Calling btRaycastVehicle::updateVehicle from there is equivalent to adding it as an action.
// - Rays cast with btCollisionWorld::rayTest also see trigger volumes; skip them with IsTrigger().
// - Callbacks run until removed, also while the world tears its bodies down on destruction: remove
//   them (in OnDisable) before whatever they capture is gone.
#include <functional>

#include <btBulletDynamicsCommon.h>

#include "engine/core/quaternion.h"

namespace torvane::engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace bullet {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// The Bullet world of a simulation.
btDiscreteDynamicsWorld& DynamicsWorld(PhysicsWorld& physics);

/// The body simulating `rb`, built now if it is pending; null while `rb` is not simulated.
btRigidBody* Body(Rigidbody& rb);

/// The Rigidbody whose body `object` is, or null (static colliders, triggers, foreign objects).
Rigidbody* RigidbodyOf(const btCollisionObject* object);

/// The collider behind a collision object; `childIndex` picks the part of a compound body (from
/// btManifoldPoint::m_index0/1 or a ray's m_localShapeInfo->m_triangleIndex), -1 for the first.
Collider* ColliderOf(const btCollisionObject* object, int childIndex = -1);

/// True for the collision objects of trigger colliders.
bool IsTrigger(const btCollisionObject* object);

using BodyRemovedCallback = std::function<void(Rigidbody& rb, btRigidBody& body)>;
/// Calls `fn` just before any btRigidBody of `physics` is removed or replaced. Returns an id.
int AddBodyRemovedCallback(PhysicsWorld& physics, BodyRemovedCallback fn);
void RemoveBodyRemovedCallback(PhysicsWorld& physics, int id);

}  // namespace bullet
}  // namespace torvane::engine
