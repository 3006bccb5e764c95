/*
 * Spins an object about its local z axis at a speed that does not depend on the frame rate.
 */
#include "game/presentation/rotate.h"

#include "engine/reflect/type_builder.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/world.h"

namespace torvane::game {

void rotate::Update() {
  const float degrees = rotationSpeed * static_cast<float>(engine::Time::deltaTime());
  // Right multiplication keeps the axis local; at the default 30 a full turn takes 12 s.
  transform().SetLocalRotation(transform().localRotation() * glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 0, 1)));
}

void rotate::Register(engine::TypeBuilder<rotate>& t) { t.Field("rotationSpeed", &rotate::rotationSpeed); }

}  // namespace torvane::game
