/*
 * Adds a small rotation each frame, scaled by the frame's duration.
 */
#include "game/presentation/desertwindmil.h"

#include "engine/reflect/type_builder.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/scene/world.h"

namespace torvane::game {

void Desertwindmil::Update() {
  const float degrees = rotationSpeed * static_cast<float>(engine::Time::deltaTime());
  // The step is multiplied on the right, which makes it turn about the local axis; at 3 degrees
  // per second a full turn takes 120 s.
  transform().SetLocalRotation(transform().localRotation() * glm::angleAxis(glm::radians(degrees), engine::Vec3(1, 0, 0)));
}

void Desertwindmil::Register(engine::TypeBuilder<Desertwindmil>& t) {
  t.Field("rotationSpeed", &Desertwindmil::rotationSpeed);
}

}  // namespace torvane::game
