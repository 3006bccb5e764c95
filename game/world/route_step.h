#pragma once
#include "engine/core/math.h"

namespace torvane::game::world {

/// One step from `from` toward `to` of at most `maxDistance`, landing on `to` when it is nearer.
inline engine::Vec3 MoveTowards(const engine::Vec3& from, const engine::Vec3& to, float maxDistance) {
  const engine::Vec3 d = to - from;
  const float length = glm::length(d);
  if (length <= maxDistance || length == 0.0f) return to;
  return from + d / length * maxDistance;
}

}  // namespace torvane::game::world
