#pragma once
#include <limits>

#include "engine/core/vector.h"

namespace torvane::engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// The first thing a ray met.
struct RaycastHit {
  Collider* collider = nullptr;
  /// The body of the collider hit, or null when it is static.
  Rigidbody* rigidbody = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;

  GameObject* gameObject() const;
  Transform* transform() const;
};

/// Scene-wide physics queries and settings over the current world's simulation.
struct Physics {
  /// A layer mask with every layer in it.
  static constexpr int kAllLayers = -1;
  /// The longest ray cast; "unlimited" rays stop here.
  static constexpr float kMaxRayDistance = 100000.0f;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  /// Bit of layer 0..31 in a layer mask.
  static int LayerBit(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }

  /// Casts a ray against colliders on the layers in `layerMask` (triggers only when asked);
  /// fills `hit` and returns true when something lies within maxDistance.
  static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool hitTriggers = false);

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
};

}  // namespace torvane::engine
