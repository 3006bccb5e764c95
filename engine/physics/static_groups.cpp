// Resting static colliders gathered by patch of ground into one Bullet object each.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

namespace {

/// Side of the square patches statics are gathered by; larger shapes keep an object of their own.
constexpr float kGroupCell = 64.0f;

std::int64_t CellOf(float v) {
  const float c = std::floor(v / kGroupCell);
  // far-off or broken positions share the outermost patches rather than overflow
  return static_cast<std::int64_t>(std::isfinite(c) ? std::clamp(c, -1.0e6f, 1.0e6f) : 0.0f);
}

}  // namespace

void StaticGroupShape::Extend(const btVector3& lo, const btVector3& hi) {
  m_localAabbMin.setMin(lo);
  m_localAabbMax.setMax(hi);
}

bool PhysicsImpl::Groupable(const ColliderProxy& p, const btTransform& pose) const {
  if (p.trigger || !p.shape || !p.shape->isConvex()) return false;
  btVector3 lo, hi;
  p.shape->getAabb(pose, lo, hi);
  const btVector3 extent = hi - lo;
  return extent.x() <= kGroupCell && extent.z() <= kGroupCell && std::isfinite(extent.length2());
}

void PhysicsImpl::JoinGroup(ColliderProxy& p, const btTransform& pose) {
  const btVector3& at = pose.getOrigin();
  const std::int64_t key = (CellOf(at.x()) << 32) ^ (CellOf(at.z()) & 0xffffffff);
  std::unique_ptr<StaticGroup>& slot = groups[key];
  const bool fresh = !slot;
  if (fresh) {
    slot = std::make_unique<StaticGroup>();
    slot->key = key;
    btCollisionObject& o = slot->object;
    o.setCollisionShape(&slot->compound);
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    o.setActivationState(ISLAND_SLEEPING);
    o.setUserIndex(kStaticGroupObject);
    o.setUserPointer(slot.get());
  }
  StaticGroup& g = *slot;
  p.group = &g;
  p.groupSerial = nextGroupSerial++;
  p.childIndex = g.compound.getNumChildShapes();
  g.compound.addChildShape(pose, p.shape.get());
  g.parts.push_back(&p);
  if (fresh)
    dynamics.addCollisionObject(&g.object, btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  else if (!g.toBound) {
    g.toBound = true;
    groupsToBound.push_back(g.key);
  }
}

void PhysicsImpl::BoundGroups() {
  for (std::int64_t key : groupsToBound) {
    const auto it = groups.find(key);  // it may have emptied and gone since
    if (it == groups.end() || !it->second->toBound) continue;
    it->second->toBound = false;
    dynamics.updateSingleAabb(&it->second->object);
  }
  groupsToBound.clear();
}

void PhysicsImpl::MoveInGroup(ColliderProxy& p, const btTransform& pose) {
  StaticGroup& g = *p.group;
  g.compound.updateChildTransform(p.childIndex, pose, false);
  // The patch's bounds only grow: looser bounds cost a little, and recomputing them costs every part.
  btVector3 lo, hi;
  p.shape->getAabb(pose, lo, hi);
  g.compound.Extend(lo, hi);
  if (!g.toBound) {
    g.toBound = true;
    groupsToBound.push_back(g.key);
  }
}

void PhysicsImpl::LeaveGroup(ColliderProxy& p) {
  StaticGroup& g = *p.group;
  const int i = p.childIndex;
  const int last = g.compound.getNumChildShapes() - 1;
  // Bullet moves the last part into the freed place; its index follows.
  g.compound.removeChildShapeByIndex(i);
  if (i != last) {
    g.parts[static_cast<std::size_t>(i)] = g.parts[static_cast<std::size_t>(last)];
    g.parts[static_cast<std::size_t>(i)]->childIndex = i;
  }
  g.parts.pop_back();
  p.group = nullptr;
  p.groupSerial = 0;
  p.childIndex = -1;
  // Contact points name parts by index, and a pair at rest is not processed again to renew them: the
  // points of the part that left go, and those of the part that moved into its place follow it.
  for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
    btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
    const bool first = man->getBody0() == &g.object;
    if (!first && man->getBody1() != &g.object) continue;
    for (int j = man->getNumContacts() - 1; j >= 0; --j) {
      int& index = first ? man->getContactPoint(j).m_index0 : man->getContactPoint(j).m_index1;
      if (index == i) man->removeContactPoint(j);
      else if (index == last) index = i;
    }
  }
  if (g.parts.empty()) {
    dynamics.removeCollisionObject(&g.object);
    groups.erase(g.key);
  }
}

}  // namespace torvane::engine
