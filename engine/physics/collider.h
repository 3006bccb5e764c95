#pragma once
#include "engine/core/vector.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

class Rigidbody;
struct ColliderProxy;

/// Base of the shapes that take part in physics. A collider with no Rigidbody on its object or on
/// an object above it is static; otherwise it is part of the nearest such body. A trigger reports
/// overlaps (OnTriggerEnter/Exit) instead of pushing back.
class Collider : public Component {
 public:
  ~Collider() override;

  /// Offset of the shape from its object's origin, in the object's local frame (scaled with it).
  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c);
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  /// Marks static geometry that the navigation mesh is built from.
  bool navigationStatic = false;

  /// The body this collider belongs to, or null when it is static or not simulated.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() final;
  void OnDisable() final;

  static void Register(TypeBuilder<Collider>& t);

 protected:
  Collider() = default;
  /// Called by setters of shape parameters: the simulation rebuilds the shape before its next use.
  void ShapeChanged();

 private:
  friend struct PhysicsImpl;
  Vec3 center_{0, 0, 0};
  bool isTrigger_ = false;
  ColliderProxy* proxy_ = nullptr;  // set while the collider is in a simulation
};

}  // namespace torvane::engine
