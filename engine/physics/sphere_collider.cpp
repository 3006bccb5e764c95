/*
 * Passes radius changes on through ShapeChanged and ignores a radius equal to the current one; the
 * default is 0.5.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/reflect/type_builder.h"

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
}

}  // namespace torvane::engine
