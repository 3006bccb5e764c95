#pragma once
// Small helpers shared by the driving-world components.
#include <string>

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace torvane::engine {
class GameObject;
}
namespace torvane::platform {
class ChaseCamera;
}

namespace torvane::game::world {

/// The driving camera: the chase camera on the gameplay controller's MainCamera, else the first
/// one of the scene; null when the scene has none.
platform::ChaseCamera* DrivingCamera();

/// Shows or hides the object behind a reference; nothing when it is unset or gone.
void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);

/// "(x.xx, y.yy, z.zz)", the way positions and angles are written to the log.
std::string FormatVec3(const engine::Vec3& v);

/// The rotation that looks along `forward` with world up (identity for a zero vector).
engine::Quat LookRotation(const engine::Vec3& forward);

}  // namespace torvane::game::world
