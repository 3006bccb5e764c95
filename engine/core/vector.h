/*
 * Names glm's float vectors for the engine and adds a colour defaulting to opaque white.
 */
#pragma once
#include <glm/glm.hpp>

namespace torvane::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

}  // namespace torvane::engine
