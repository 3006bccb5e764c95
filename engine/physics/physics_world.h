#pragma once
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/core/vector.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"

namespace torvane::engine {

struct PhysicsImpl;

/// The rigid-body simulation of one World. Each fixed step it builds the bodies of newly enabled
/// colliders and rigidbodies, follows transforms set from code, applies drag, runs the pre-step
/// callbacks, advances one step of exactly dt, writes dynamic poses back to the transforms and then
/// sends trigger-enter/exit and contact-enter callbacks (each once per beginning or end of a touch).
/// A callback reaches every component, enabled or not, of the collider's object and of the object
/// of the body it belongs to, on both sides. Pairs need a Rigidbody on one side; solid contacts need a
/// non-kinematic one. A collider that is disabled or destroyed while touching gets no exit.
class PhysicsWorld final : public FrameSystem {
 public:
  /// Made by Install, which lets the world own it.
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The simulation of `world`, created and added to its systems on first use; it lives as long as
  /// the world. Installing at start-up keeps creation out of other systems' callbacks.
  static PhysicsWorld& Install(World& world);
  /// The simulation of the current world.
  static PhysicsWorld& Current();

  void OnFixedStep(double dt) override;
  void OnUpdate(double dt) override;
  /// Builds the loaded scene's static objects and bodies now, so that its first step does not.
  void OnSceneLoaded() override;
  FrameShare profileShare() const override { return FrameShare::Physics; }

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);

  /// See Physics::Raycast. Colliders enabled since the last step take part; transforms moved from
  /// code since the last step are seen from the next step on.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
               bool hitTriggers = false);

  using StepCallback = std::function<void(double dt)>;
  /// Runs `fn` in every fixed step after bodies follow their transforms and drag is applied, just
  /// before the simulation advances. Returns an id for RemovePreStepCallback.
  int AddPreStepCallback(StepCallback fn);
  void RemovePreStepCallback(int id);

  /// Bodies and static or trigger objects currently simulated.
  std::size_t bodyCount() const;
  std::size_t staticCount() const;

  /// The Bullet side (see bullet_access.h); opaque outside engine/physics.
  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
};

}  // namespace torvane::engine
