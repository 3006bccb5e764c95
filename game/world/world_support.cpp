/*
 * Finds the driving camera, hides or shows objects, and turns vectors into text or rotations. The
 * functions are independent of each other and keep no state.
 */
#include "game/world/world_support.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/scene/world.h"
#include "game/gameplay/game_play_controller.h"
#include "platform/vehicles/chase_camera.h"

namespace torvane::game::world {

platform::ChaseCamera* DrivingCamera() {
  if (GamePlayController* gpc = GamePlayController::instance.get())
    if (engine::GameObject* camera = gpc->MainCamera.get())
      if (auto* chase = camera->GetComponentInChildren<platform::ChaseCamera>(true)) return chase;
  return engine::FindObjectOfType<platform::ChaseCamera>();
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

std::string FormatVec3(const engine::Vec3& v) {
  // Float noise around zero would print as "-0.00".
  const auto tidy = [](float f) { return std::abs(f) < 0.005f ? 0.0f : f; };
  // Two decimals are kept, so -0.004 prints as 0.00 while -0.006 prints as -0.01.
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", tidy(v.x), tidy(v.y), tidy(v.z));
}

engine::Quat LookRotation(const engine::Vec3& forward) {
  if (glm::length(forward) < 1e-6f) return engine::Quat(1, 0, 0, 0);
  const engine::Vec3 f = glm::normalize(forward);
  engine::Vec3 up(0, 1, 0);
  // Looking straight up or down, the cross product with world up would be almost zero and could
  // not be normalised, so Z stands in as up.
  if (std::abs(glm::dot(f, up)) > 0.9999f) up = engine::Vec3(0, 0, 1);
  const engine::Vec3 r = glm::normalize(glm::cross(up, f));
  const engine::Vec3 u = glm::cross(f, r);
  // The columns are right, up and forward, so the rotation carries local +Z onto `forward`.
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace torvane::game::world
