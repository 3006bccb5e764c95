/*
 * Steps an object towards each target in turn, at a speed scaled by frame time, until the last one
 * is reached. The index marks the current target, and isComplete ends the movement for good.
 */
#include "game/world/chase_cut_scene_controller.h"

#include "engine/reflect/type_builder.h"

#include "engine/scene/world.h"
#include "game/world/route_step.h"

namespace torvane::game {

namespace {
constexpr float kReached = 1;
}  // namespace

void Chase_CutSceneController::Update() {
  const int count = static_cast<int>(target.size());
  if (index < 0 || index >= count) return;
  engine::GameObject* point = target[static_cast<std::size_t>(index)].get();
  // A missing point holds the route here, as index does not advance past it.
  if (!point) return;
  const engine::Vec3 goal = point->transform().position();
  if (!isComplete)
    transform().SetPosition(world::MoveTowards(transform().position(), goal,
                                               speed * static_cast<float>(engine::Time::deltaTime())));
  if (glm::distance(transform().position(), goal) < kReached && !isComplete) {
    // With three targets, reaching index 2 sets isComplete and index stays at 2.
    if (index + 1 >= count)
      isComplete = true;
    else
      ++index;
  }
}

void Chase_CutSceneController::Register(engine::TypeBuilder<Chase_CutSceneController>& t) {
  using C = Chase_CutSceneController;
  t.Field("target", &C::target).Field("speed", &C::speed).Field("index", &C::index).Field("isComplete", &C::isComplete);
}

}  // namespace torvane::game
