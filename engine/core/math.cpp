/*
 * Converts between Euler angles in degrees and quaternions through the same Y * X * Z order both
 * ways.
 */
#include "engine/core/math.h"

#include <cmath>

namespace torvane::engine {
namespace {
float Wrap360(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative can round up to 360 itself: -0.00001 becomes 360.0f, which must
  // read as 0.
  if (r >= 359.9999f) r = 0;
  return r;
}
}  // namespace

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; m[col][row]
  const float sx = -m[2][1];
  float x, y, z;
  // Near a sine of 1 the other two angles cannot be told apart; the else branch also catches a
  // sine rounded past 1, where asin gives NaN.
  if (std::fabs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: put it all in y
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

}  // namespace torvane::engine
