/*
 * Keeps a capsule's dimensions and asks for a new shape only when a value differs. Register names
 * the same setters, so values written through the properties pass the same checks.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::engine {

void CapsuleCollider::SetRadius(float r) {
  if (r == radius_) return;
  radius_ = r;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
  if (h == height_) return;
  height_ = h;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // Tested before anything is stored, so direction_ always holds a valid axis: 3 logs an error,
  // keeps the old axis and rebuilds nothing.
  if (axis < 0 || axis > 2) {
    Log::Errorf("CapsuleCollider on {}: direction {} is not an axis (0 = X, 1 = Y, 2 = Z); keeping {}",
                gameObject() ? gameObject()->Path() : std::string("?"), axis, direction_);
    return;
  }
  if (axis == direction_) return;
  direction_ = axis;
  ShapeChanged();
}

void CapsuleCollider::Register(TypeBuilder<CapsuleCollider>& t) {
  t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
      .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
      .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection)
      .Base<Collider>();
}

namespace {
}

}  // namespace torvane::engine
