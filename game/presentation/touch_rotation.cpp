/*
 * Turns an object by the horizontal movement of a single touch. Update records the position when
 * the touch begins, and each later move is measured from the one before it.
 */
#include "game/presentation/touch_rotation.h"

#include "engine/reflect/type_builder.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/input/input.h"

namespace torvane::game {

void TouchRotation::Update() {
  if (engine::Input::touchCount() != 1) return;
  const engine::Touch touch = engine::Input::GetTouch(0);
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      lastTouchPosition = touch.position;
      isRotating = true;
      break;
    case engine::TouchPhase::Moved:
      if (isRotating) {
        // The minus sign reverses the direction: at speed 1, a move of 10 pixels to the right
        // gives -10 degrees.
        const float degrees = -(touch.position.x - lastTouchPosition.x) * rotationSpeed;
        const engine::Quat turn = glm::angleAxis(glm::radians(degrees), engine::Vec3(0, 1, 0));
        // The turn is multiplied on the left so that it acts about the world's axis, even when the
        // object is tilted.
        transform().SetRotation(turn * transform().rotation());
        lastTouchPosition = touch.position;
      }
      break;
    case engine::TouchPhase::Ended:
      isRotating = false;
      break;
    default:
      break;
  }
}

void TouchRotation::Register(engine::TypeBuilder<TouchRotation>& t) {
  t.Field("rotationSpeed", &TouchRotation::rotationSpeed)
      .Field("isRotating", &TouchRotation::isRotating)
      .Field("lastTouchPosition", &TouchRotation::lastTouchPosition);
}

}  // namespace torvane::game
