#pragma once
#include "engine/physics/collider.h"

namespace torvane::engine {

/// A capsule along one local axis; `height` includes both end caps.
class CapsuleCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
  int direction() const { return direction_; }
  void SetDirection(int axis);

  static void Register(TypeBuilder<CapsuleCollider>& t);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace torvane::engine
