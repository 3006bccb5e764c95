/*
 * Follows one pointer around the wheel's centre and adds up its turns into an angle, which value()
 * scales for steering. Each Update picks or keeps the pointer, turns or unwinds the wheel, clamps
 * the angle and then draws it.
 */
#include "platform/vehicles/steering_wheel.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "platform/vehicles/screen_pointers.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {

float PointerAngle(Vec2 centre, Vec2 at) { return std::atan2(at.y - centre.y, at.x - centre.x); }

/// The smallest signed turn from a to b, radians.
float Turn(float a, float b) {
  constexpr float kPi = std::numbers::pi_v<float>;
  // Keeps a crossing of the ±180 degree seam small: from 170 to -170 degrees is -340, which
  // becomes +20.
  float d = b - a;
  while (d > kPi) d -= 2 * kPi;
  while (d < -kPi) d += 2 * kPi;
  return d;
}

}  // namespace

void SteeringWheel::Update() {
  const RectTransform* rect = GetComponent<RectTransform>();
  const Vec2 centre = rect ? rect->WorldRect().center() : Vec2(0);
  const ScreenPointers::Pointer* mine = nullptr;
  for (const ScreenPointers::Pointer& p : ScreenPointers::Held()) {
    if (grabbed_ && p.id == pointer_) mine = &p;
    else if (!grabbed_ && p.began && !mine && ScreenPointers::IsOver(p, *gameObject())) mine = &p;
  }
  if (mine && !grabbed_) {
    grabbed_ = true;
    pointer_ = mine->id;
    // Starting from the pointer's own angle makes the first turn zero, so the wheel does not jump
    // when grabbed.
    lastPointerAngle_ = PointerAngle(centre, mine->position);
  } else if (!mine) {
    grabbed_ = false;
  }

  if (grabbed_) {
    const float a = PointerAngle(centre, mine->position);
    // circling clockwise on the screen (angle falling) turns the wheel to the right
    angle_ -= Turn(lastPointerAngle_, a) * 180.0f / std::numbers::pi_v<float>;
    lastPointerAngle_ = a;
  } else {
    // The step stops at zero and does not overshoot: at 5 degrees with a step of 10.8, max(0,
    // -5.8) gives 0.
    const float back = returnSpeed * static_cast<float>(Time::unscaledDeltaTime());
    angle_ = angle_ > 0 ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
  }
  angle_ = std::clamp(angle_, -maxAngle, maxAngle);
  Show();
}

void SteeringWheel::OnDisable() {
  grabbed_ = false;
  angle_ = 0;
  Show();
}

void SteeringWheel::Show() { transform().SetLocalEulerAngles({0, 0, -angle_}); }

void SteeringWheel::Register(TypeBuilder<SteeringWheel>& t) {
  t.Field("maxAngle", &SteeringWheel::maxAngle).Field("returnSpeed", &SteeringWheel::returnSpeed);
}

namespace {
}

}  // namespace torvane::platform
