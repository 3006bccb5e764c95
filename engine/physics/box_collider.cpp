/*
 * Stores a box's edge lengths and asks for a new shape only when a setter really changes them.
 */
#include "engine/physics/box_collider.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {

void BoxCollider::SetSize(Vec3 s) {
  if (s == size_) return;
  size_ = s;
  ShapeChanged();
}

void BoxCollider::Register(TypeBuilder<BoxCollider>& t) {
  t.Property("size", &BoxCollider::size, &BoxCollider::SetSize).Base<Collider>();
}

namespace {
}

}  // namespace torvane::engine
