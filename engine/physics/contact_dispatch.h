#pragma once
#include "engine/core/vector.h"

namespace torvane::engine {

class Collider;

/// Trigger-enter and contact-enter callbacks delivered from outside a fixed step (scenarios,
/// tools), exactly as a step delivers them: each side's callbacks reach every component of the
/// collider's object and of the object of the body the collider belongs to, `a`'s side first,
/// each side's objects checked again before each call. When both colliders are simulated and one
/// has a body, the pair counts as touching from then on, as if the simulation had found it: no
/// second enter while they stay together, and a trigger pair that is not really overlapping
/// reports its exit at the next step.
struct ContactDispatch {
  /// Sends OnTriggerEnter to both sides. False, with a log line, when either collider's object is
  /// inactive (nothing is sent then).
  static bool TriggerEnter(Collider& a, Collider& b);
  /// Sends OnCollisionEnter to both sides, touching at `point`; `normalTowardA` points from b to a.
  /// The relative velocities come from the two bodies (zero for static colliders).
  static bool ContactEnter(Collider& a, Collider& b, const Vec3& point, const Vec3& normalTowardA);
};

}  // namespace torvane::engine
