#pragma once
#include <glm/gtc/quaternion.hpp>

#include "engine/core/vector.h"

namespace torvane::engine {

using Quat = glm::quat;

/// Rotation from Euler angles in degrees, applied Z, then X, then Y (the component-engine convention).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& q);

}  // namespace torvane::engine
