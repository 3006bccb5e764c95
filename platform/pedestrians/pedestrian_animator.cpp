/*
 * Drives limb swing from the distance a walker has covered instead of from time, so steps match
 * the ground speed. Each update turns new distance into a stride phase, eases an amplitude toward
 * walking or standing, and poses the limbs from both.
 */
#include "platform/pedestrians/pedestrian_animator.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/scene/world.h"
#include "platform/pedestrians/pedestrian_walker.h"

namespace torvane::platform {

using namespace torvane::engine;

void PedestrianAnimator::Update() {
  const auto* walker = gameObject()->GetComponentInParent<PedestrianWalker>();
  const float walked = walker ? walker->distanceWalked() : 0.0f;
  // A negative last value marks the first update, which counts as no movement however far the
  // walker has already gone.
  const float moved = lastWalked_ < 0 ? 0.0f : walked - lastWalked_;
  lastWalked_ = walked;
  // At phase 0.9, moving 0.28 with a stride of 1.4 adds 0.2 and wraps to 0.1.
  if (strideLength > 0) phase_ = std::fmod(phase_ + moved / strideLength, 1.0f);
  // ease into and out of the swing rather than snapping
  const float dt = static_cast<float>(Time::deltaTime());
  const float goal = moved > 0 ? 1.0f : 0.0f;
  // The cap stops a long frame from overshooting the goal: from 0.125 s on, the amplitude lands
  // exactly on it.
  amplitude_ += (goal - amplitude_) * std::min(1.0f, 8.0f * dt);

  const float swing = swingAngle * amplitude_ * std::sin(2 * std::numbers::pi_v<float> * phase_);
  const struct {
    GameObject* limb;
    float angle;
  } limbs[] = {{leftLeg.get(), swing}, {rightLeg.get(), -swing}, {leftArm.get(), -swing}, {rightArm.get(), swing}};
  for (const auto& l : limbs)
    if (l.limb) l.limb->transform().SetLocalEulerAngles({l.angle, 0, 0});
}

void PedestrianAnimator::Register(TypeBuilder<PedestrianAnimator>& t) {
  t.Field("leftLeg", &PedestrianAnimator::leftLeg)
      .Field("rightLeg", &PedestrianAnimator::rightLeg)
      .Field("leftArm", &PedestrianAnimator::leftArm)
      .Field("rightArm", &PedestrianAnimator::rightArm)
      .Field("swingAngle", &PedestrianAnimator::swingAngle)
      .Field("strideLength", &PedestrianAnimator::strideLength);
}

namespace {
}

}  // namespace torvane::platform
