#pragma once
#include "engine/physics/collider.h"

namespace torvane::engine {

/// An axis-aligned box in its object's frame.
class BoxCollider final : public Collider {
 public:
  /// Full edge lengths before the object's scale.
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s);

  static void Register(TypeBuilder<BoxCollider>& t);

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace torvane::engine
