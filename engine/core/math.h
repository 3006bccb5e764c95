#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace torvane::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (the component-engine convention).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);

}  // namespace torvane::engine
