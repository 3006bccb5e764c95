#pragma once
#include "engine/core/quaternion.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

struct BodyRecord;

/// How the drawn pose of a body moves between fixed steps.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

/// How AddForce applies its vector.
enum class ForceMode {
  Force,           ///< newtons, over the next fixed step
  Acceleration,    ///< m/s², over the next fixed step, whatever the mass
  Impulse,         ///< newton-seconds, at once
  VelocityChange,  ///< m/s, at once, whatever the mass
};

/// Makes its object a simulated body: the colliders on it and below it (up to the next Rigidbody)
/// form its shape, placed as they are when the body is built (when it joins, and again whenever its
/// colliders are added, removed, changed or its object rescaled). The body's frame is the object's
/// pose shifted by `centerOfMass`; after each fixed step a dynamic body writes its pose back to the
/// object's transform. A transform set from code moves the body there at the next step (velocity
/// kept). Kinematic bodies ignore forces and gravity and follow their transforms. A body that leaves
/// the simulation (its object deactivated) comes back at rest, at its object's pose.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  /// Keeps the body from turning (its angular velocity stays zero).
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool on);
  /// Centre of mass relative to the object's origin, in the object's rotated frame (metres).
  Vec3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vec3 local);

  /// Velocity is scaled by max(0, 1 − drag·dt) each fixed step.
  float drag = 0;
  /// The same for angular velocity.
  float angularDrag = 0.05f;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  /// Radians per second about world axes.
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  float speed() const;

  /// The simulated pose of the object (the transform may show an interpolated one).
  Vec3 position() const;
  Quat rotation() const;
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Moves the body to a pose at the next fixed step: a kinematic body travels there (pushing what
  /// is in the way), a dynamic one is placed there with its velocity kept.
  void MovePosition(const Vec3& position);
  void MoveRotation(const Quat& rotation);
  /// Puts the body to rest until something touches it or WakeUp.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeBuilder<Rigidbody>& t);

 private:
  friend struct PhysicsImpl;
  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  Vec3 centerOfMass_{0, 0, 0};
  // Velocities while no body simulates (before the first step, or set while inactive).
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  BodyRecord* record_ = nullptr;  // set while the body is in a simulation
};

}  // namespace torvane::engine
