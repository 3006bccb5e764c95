/*
 * Holds the settings and stored velocities of a body, and forwards changes to the physics world
 * while record_ is set. Getters read the live Bullet body when BulletBody returns one and
 * otherwise fall back to the stored velocities or the transform. Velocity setters write the stored
 * value first, then the Bullet body if it is dynamic. Move requests wait in the record until
 * PhysicsWorld::OnFixedStep consumes them.
 */
#include "engine/physics/rigidbody.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/physics/physics_world_impl.h"

namespace torvane::engine {

using bullet::FromBt;
using bullet::ToBt;

// The record points back at this component and the step loops dereference it, so it must be
// removed before the component goes.
Rigidbody::~Rigidbody() {
  if (record_) record_->world->RemoveRigidbody(*this);
}

void Rigidbody::OnEnable() { PhysicsImpl::Current().AddRigidbody(*this); }

void Rigidbody::OnDisable() {
  if (record_) record_->world->RemoveRigidbody(*this);
}

void Rigidbody::SetMass(float kg) {
  // Written as a negated comparison so that NaN is rejected along with zero and negatives.
  if (!(kg > 0)) {
    Log::Errorf("Rigidbody on {}: mass {} must be above 0; keeping {}", gameObject() ? gameObject()->Path() : std::string("?"),
                kg, mass_);
    return;
  }
  mass_ = kg;
  if (record_) record_->world->RigidbodyChanged(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  // SetVelocity keeps its argument even while a body exists, so without this an old value would
  // outlast the switch to kinematic.
  if (kinematic && record_ && record_->built) {
    velocity_ = Vec3(0);
    angularVelocity_ = Vec3(0);
  }
  isKinematic_ = kinematic;
  if (record_) record_->world->RigidbodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  if (record_) record_->world->RigidbodyChanged(*this);
}

void Rigidbody::SetFreezeRotation(bool on) {
  if (on == freezeRotation_) return;
  freezeRotation_ = on;
  if (record_) record_->world->RigidbodyChanged(*this);
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  if (local == centerOfMass_) return;
  centerOfMass_ = local;
  if (record_) record_->world->RigidbodyReshaped(*this);
}

Vec3 Rigidbody::velocity() const {
  btRigidBody* b = PhysicsImpl::BulletBody(const_cast<Rigidbody&>(*this));
  return b ? FromBt(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
  velocity_ = v;
  btRigidBody* b = PhysicsImpl::BulletBody(*this);
  if (!b || isKinematic_) return;
  b->setLinearVelocity(ToBt(v));
  // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
  b->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  btRigidBody* b = PhysicsImpl::BulletBody(const_cast<Rigidbody&>(*this));
  return b ? FromBt(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  // Applied before the body check, so a frozen rotation also stores zero while nothing simulates.
  angularVelocity_ = freezeRotation_ ? Vec3(0) : w;
  btRigidBody* b = PhysicsImpl::BulletBody(*this);
  if (!b || isKinematic_) return;
  b->setAngularVelocity(ToBt(angularVelocity_));
  b->activate(true);
}

float Rigidbody::speed() const { return glm::length(velocity()); }

Vec3 Rigidbody::position() const {
  btRigidBody* b = PhysicsImpl::BulletBody(const_cast<Rigidbody&>(*this));
  if (!b) return transform().position();
  Vec3 p;
  Quat q;
  // The body's frame is shifted by the centre of mass; ObjectPose converts it back to the object's
  // pose.
  ObjectPose(*this, b->getWorldTransform(), p, q);
  return p;
}

Quat Rigidbody::rotation() const {
  btRigidBody* b = PhysicsImpl::BulletBody(const_cast<Rigidbody&>(*this));
  if (!b) return transform().rotation();
  Vec3 p;
  Quat q;
  ObjectPose(*this, b->getWorldTransform(), p, q);
  return q;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  btRigidBody* b = PhysicsImpl::BulletBody(*this);
  if (!b || isKinematic_) return;  // only simulated, dynamic bodies take forces
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(ToBt(force)); break;
    // Bullet divides force by mass, so it is multiplied in first: mass 2 and acceleration 3 give a
    // force of 6.
    case ForceMode::Acceleration: b->applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + ToBt(force)); break;
  }
  b->activate(true);
}

void Rigidbody::MovePosition(const Vec3& position) {
  if (!record_) {
    transform().SetPosition(position);
    return;
  }
  // A second call before the next step replaces the first target. If only position or rotation is
  // requested, the step keeps the body's current value for the other.
  record_->hasMovePosition = true;
  record_->movePosition = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
  if (!record_) {
    transform().SetRotation(rotation);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = glm::normalize(rotation);
}

void Rigidbody::Sleep() {
  btRigidBody* b = PhysicsImpl::BulletBody(*this);
  if (!b || isKinematic_) return;
  // Cleared first, or the body would still report its old velocity and resume it on waking.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (btRigidBody* b = PhysicsImpl::BulletBody(*this)) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = PhysicsImpl::BulletBody(const_cast<Rigidbody&>(*this));
  // False without a Bullet body and for kinematic ones, whatever their activation state.
  return b && !isKinematic_ && !b->isActive();
}

void Rigidbody::Register(TypeBuilder<Rigidbody>& t) {
  // Properties go through their setters so that a live body hears of the change; drag and
  // angularDrag are plain fields because each fixed step reads them afresh. The interpolation
  // names must stay in the enum's order.
  t.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
      .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
      .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
      .Property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::SetFreezeRotation)
      .Property("centerOfMass", &Rigidbody::centerOfMass, &Rigidbody::SetCenterOfMass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Enum("interpolation", &Rigidbody::interpolation, {"None", "Interpolate", "Extrapolate"})
      .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
      .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
      .Op("Sleep", &Rigidbody::Sleep)
      .Op("WakeUp", &Rigidbody::WakeUp);
}

namespace {
}

}  // namespace torvane::engine
