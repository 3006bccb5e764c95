#include "engine/physics/sphere_collider.h"

namespace torvane::engine {

void SphereCollider::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  ShapeChanged();
}

void SphereCollider::Register(TypeBuilder<SphereCollider>& t) {
  t.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius).Base<Collider>();
}

namespace {
const bool kRegistered = RegisterComponent<SphereCollider>("SphereCollider");
}

}  // namespace torvane::engine
