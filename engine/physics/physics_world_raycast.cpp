// Ray queries of PhysicsWorld.
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

using bullet::FromBt;
using bullet::ToBt;

namespace {

bool InMask(const ColliderProxy& p, int layerMask) {
  const int layer = p.collider->gameObject()->layer();
  if (layerMask == Physics::kAllLayers) return true;
  return (layerMask & Physics::LayerBit(layer)) != 0;
}

/// The closest hit among our colliders on the mask's layers, triggers only when asked.
struct MaskedRay final : btCollisionWorld::ClosestRayResultCallback {
  MaskedRay(const btVector3& from, const btVector3& to, int m, bool t) : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
  int mask;
  bool triggers;
  // Collider of the closest accepted hit so far. Bullet reports only hits no farther than the
  // current closest, so each accepted one may overwrite it.
  ColliderProxy* proxy = nullptr;

  bool Accepts(const ColliderProxy& p) const { return (triggers || !p.trigger) && InMask(p, mask); }

  // Replaces Bullet's group and mask test in the broadphase. An object with a collider of its own
  // can be decided here, but a compound may mix layers, so it passes and addSingleResult decides
  // per part.
  bool needsCollision(btBroadphaseProxy* bp) const override {
    const auto* o = static_cast<const btCollisionObject*>(bp->m_clientObject);
    if (o->getUserIndex() == kColliderObject) return Accepts(*static_cast<const ColliderProxy*>(o->getUserPointer()));
    // parts of bodies and static groups are checked one by one as they are hit
    return o->getUserIndex() == kBodyObject || o->getUserIndex() == kStaticGroupObject;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet passes the child index in m_triangleIndex; without local shape info
    // there is no part to name, hence -1.
    const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderProxy* p = ProxyOf(r.m_collisionObject, part);
    // Returning the unchanged fraction leaves the ray unshortened, so a rejected part does not
    // hide an accepted one behind it.
    if (!p || !Accepts(*p)) return m_closestHitFraction;
    proxy = p;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
                           bool hitTriggers) {
  hit = RaycastHit{};
  const float len = glm::length(direction);
  // The negated comparisons also reject NaN. An infinite maxDistance passes and is capped below.
  if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(len)) return false;
  const float reach = std::min(maxDistance, Physics::kMaxRayDistance);
  const Vec3 dir = direction / len;
  impl_->Flush();
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * reach);
  MaskedRay ray(from, to, layerMask, hitTriggers);
  impl_->dynamics.rayTest(from, to, ray);
  if (!ray.hasHit() || !ray.proxy) return false;
  hit.collider = ray.proxy->collider;
  hit.rigidbody = ray.proxy->body ? ray.proxy->body->rb : nullptr;
  hit.point = FromBt(ray.m_hitPointWorld);
  hit.normal = glm::normalize(FromBt(ray.m_hitNormalWorld));
  // The fraction runs along the segment actually cast, so it is scaled by reach: 0.25 of a reach
  // of 40 gives 12.5 only if reach were 50, and here gives 10.
  hit.distance = ray.m_closestHitFraction * reach;
  return true;
}

}  // namespace torvane::engine
