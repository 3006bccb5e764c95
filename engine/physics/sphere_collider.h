#pragma once
#include "engine/physics/collider.h"

namespace torvane::engine {

/// A sphere; under non-uniform scale its radius follows the largest axis.
class SphereCollider final : public Collider {
 public:
  float radius() const { return radius_; }
  void SetRadius(float r);

  static void Register(TypeBuilder<SphereCollider>& t);

 private:
  float radius_ = 0.5f;
};

}  // namespace torvane::engine
