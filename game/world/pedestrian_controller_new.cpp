/*
 * Moves its object in a straight line toward the current route point each frame and steps the
 * index on arrival. With three points the index runs 0, 1, 2, 3; at 3 the route is finished and
 * point 2 remains the goal.
 */
#include "game/world/pedestrian_controller_new.h"

#include "engine/reflect/type_builder.h"

#include "engine/scene/world.h"
#include "game/world/route_step.h"

namespace torvane::game {

namespace {
constexpr float kArrived = 0.001f;
}  // namespace

void PedestrianControllerNew::Update() {
  const int count = static_cast<int>(target.size());
  if (count == 0) return;
  // After the last point the walker keeps standing on it.
  const int at = index < count ? index : count - 1;
  engine::GameObject* point = target[static_cast<std::size_t>(at)].get();
  // An empty entry halts the walker here, because the index moves on only by arriving.
  if (!point) return;
  const engine::Vec3 goal = point->transform().position();
  transform().SetPosition(
      world::MoveTowards(transform().position(), goal, speed * static_cast<float>(engine::Time::deltaTime())));
  if (index < count && glm::distance(transform().position(), goal) < kArrived) ++index;
}

void PedestrianControllerNew::Register(engine::TypeBuilder<PedestrianControllerNew>& t) {
  using P = PedestrianControllerNew;
  t.Field("target", &P::target).Field("speed", &P::speed).Field("index", &P::index);
}

}  // namespace torvane::game
