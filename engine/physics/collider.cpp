/*
 * Links a collider component to its simulation through proxy_, which is null outside one. Enabling
 * creates the proxy, disabling or destruction removes it, and a changed parameter marks it for
 * rebuilding.
 */
#include "engine/physics/collider.h"

#include "engine/reflect/type_builder.h"

#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

Collider::~Collider() {
  // Goes to the world that holds the proxy, which need not be the current one. When the simulation
  // goes first it nulls proxy_.
  if (proxy_) proxy_->world->RemoveCollider(*this);
}

void Collider::SetCenter(Vec3 c) {
  if (c == center_) return;
  center_ = c;
  ShapeChanged();
}

void Collider::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const { return PhysicsImpl::OwnerOf(*this); }

void Collider::OnEnable() { PhysicsImpl::Current().AddCollider(*this); }

void Collider::OnDisable() {
  if (proxy_) proxy_->world->RemoveCollider(*this);
}

void Collider::ShapeChanged() {
  if (proxy_) proxy_->world->ColliderChanged(*this);
}

void Collider::Register(TypeBuilder<Collider>& t) {
  t.Property("center", &Collider::center, &Collider::SetCenter)
      .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
      .Field("navigationStatic", &Collider::navigationStatic);
}

namespace {
}

}  // namespace torvane::engine
