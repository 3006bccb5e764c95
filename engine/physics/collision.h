#pragma once
#include "engine/core/vector.h"
#include "engine/scene/game_object.h"

namespace torvane::engine {

class Collider;
class Rigidbody;

/// What a contact-enter callback learns about the other side; valid during the callback only.
struct Collision {
  /// The other side's collider.
  Collider* collider = nullptr;
  /// The object that holds the other collider.
  GameObject* gameObject = nullptr;
  /// The body the other collider belongs to, or null for a static collider.
  Rigidbody* rigidbody = nullptr;
  /// World-space point where the two touched.
  Vec3 point{0, 0, 0};
  /// Unit normal at the contact, pointing from the other side towards the receiver.
  Vec3 normal{0, 0, 0};
  /// Velocity of the other side relative to the receiver at the contact, just before it.
  Vec3 relativeVelocity{0, 0, 0};

  Tag tag() const { return gameObject ? gameObject->tag() : Tag::Untagged; }
  bool CompareTag(Tag t) const { return gameObject && gameObject->CompareTag(t); }
  Transform* transform() const { return gameObject ? &gameObject->transform() : nullptr; }
};

}  // namespace torvane::engine
