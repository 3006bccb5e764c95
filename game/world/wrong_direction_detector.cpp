/*
 * Compares the vehicle's right axis with the world X direction toward a reference point each
 * frame, and logs a warning when they disagree and the cooldown has passed.
 */
#include "game/world/wrong_direction_detector.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace torvane::game {

void WrongDirectionDetector::Update() {
  engine::GameObject* point = trackDirectionPoint.get();
  if (!point) return;
  const float dx = point->transform().position().x - transform().position().x;
  engine::Vec3 direction(0, 0, 0);
  // Within 0.00001 of the point's X the direction stays zero, so the alignment is 0 and the
  // default threshold of 0 raises no warning.
  if (std::abs(dx) > 0.00001f) direction.x = dx > 0 ? 1.0f : -1.0f;
  const float alignment = glm::dot(transform().right(), direction);
  const float now = static_cast<float>(engine::Time::time());
  // Starting from -10 with a cooldown of 2, the first warning is possible at time 0.
  if (alignment < detectionThreshold && now > lastWarningTime + warningCooldown) {
    lastWarningTime = now;
    engine::Log::Warning("You are going in the wrong direction along the X-axis!");
  }
}

void WrongDirectionDetector::Register(engine::TypeBuilder<WrongDirectionDetector>& t) {
  t.Field("trackDirectionPoint", &WrongDirectionDetector::trackDirectionPoint)
      .Field("detectionThreshold", &WrongDirectionDetector::detectionThreshold)
      .Field("warningCooldown", &WrongDirectionDetector::warningCooldown)
      .Field("lastWarningTime", &WrongDirectionDetector::lastWarningTime);
}

}  // namespace torvane::game
