/*
 * Turns an object at a steady rate, independent of the frame rate.
 */
#include "game/world/move_obstacle.h"

#include "engine/reflect/type_builder.h"

#include "engine/scene/world.h"

namespace torvane::game {

void moveObstacle::Update() {
  const float degrees = speed * static_cast<float>(engine::Time::deltaTime());
  engine::Transform& t = transform();
  // Multiplying on the right turns about the object's own up axis, even when it is tilted. At the
  // default speed of 5 a full turn takes 72 seconds.
  t.SetLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0)));
}

void moveObstacle::Register(engine::TypeBuilder<moveObstacle>& t) { t.Field("speed", &moveObstacle::speed); }

}  // namespace torvane::game
