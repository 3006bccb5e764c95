/*
 * Forwards ray casts and gravity to the current world's simulation, which is created on first use,
 * and reaches the object behind a hit through its collider.
 */
#include "engine/physics/physics.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace torvane::engine {

// A hit without a collider gives null, here and in transform().
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool hitTriggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

Vec3 Physics::gravity() { return PhysicsWorld::Current().gravity(); }

void Physics::SetGravity(const Vec3& g) { PhysicsWorld::Current().SetGravity(g); }

}  // namespace torvane::engine
