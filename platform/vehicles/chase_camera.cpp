/*
 * Places a camera relative to a target vehicle each frame, in one of five views, and widens its
 * field of view with speed. LateUpdate first makes sure there is a live target, then turns yaw_
 * toward the car's heading, asks Goal for the wanted pose and applies it rigidly or eased. Goal
 * reads yaw_ and the camera's current field of view, so the yaw must be updated before it, and a
 * field of view set at the end of one frame shapes the chase distance in the next. Snap takes the
 * same pose at once, without easing.
 */
#include "platform/vehicles/chase_camera.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {

// Builds the rotation whose +z axis points from `from` to `at`; the fallback serves when the two
// points coincide and give no direction to normalise.
Quat Looking(const Vec3& from, const Vec3& at, const Vec3& fallbackForward) {
  Vec3 f = at - from;
  if (glm::length(f) < 1e-4f) f = fallbackForward;
  f = glm::normalize(f);
  // Close to vertical, the cross product with +y would shrink to nothing and could not be
  // normalised, so +z stands in as up.
  const Vec3 up = std::fabs(f.y) > 0.9999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 r = glm::normalize(glm::cross(up, f));
  return glm::quat_cast(glm::mat3(r, glm::cross(f, r), f));
}

}  // namespace

void ChaseCamera::SetTarget(GameObject* vehicle) {
  // The turned-to yaw belongs to the old vehicle; dropping it makes the view start at the new
  // one's heading instead of swinging over from the old. The hooks run even when the target is
  // unchanged or null.
  if (vehicle != target_.get()) haveYaw_ = false;
  target_ = vehicle;
  targetHooks_.Invoke(vehicle);
}

void ChaseCamera::ChangeMode() {
  // Steps from the counter, not from `mode`, so a mode set directly does not change which one
  // comes next. The remainder keeps the sign of a negative count: with five modes, -4 steps to -3,
  // which becomes 2.
  modeSwitchCount = (modeSwitchCount + 1) % kModeCount;
  if (modeSwitchCount < 0) modeSwitchCount += kModeCount;
  mode = static_cast<Mode>(modeSwitchCount);
}

// A unit vector on the ground plane, with +z standing in when there is no target or its nose
// points straight up or down. With autoReverse it flips in reverse gear, so the chase view swings
// round to look the way the car travels.
Vec3 ChaseCamera::Heading() const {
  const GameObject* t = target_.get();
  if (!t) return {0, 0, 1};
  Vec3 forward = t->transform().forward();
  forward.y = 0;
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : Vec3(0, 0, 1);
  const VehicleController* v = t->GetComponent<VehicleController>();
  if (autoReverse && v && v->gearDirection() < 0) forward = -forward;
  return forward;
}

float ChaseCamera::SizeKeepingScale() const {
  const Camera* cam = GetComponent<Camera>();
  if (!cam) return 1;
  // Size on screen goes with 1 / (distance · tan(fov / 2)), so the distance is scaled by the ratio
  // of the tangents. Going from 60 to 90 degrees gives 0.577 / 1, and the camera moves in to about
  // 58% of its distance. The clamps keep both tangents finite and above zero.
  const float narrow = std::tan(glm::radians(std::clamp(minFieldOfView, 5.0f, 170.0f)) / 2);
  const float now = std::tan(glm::radians(std::clamp(cam->fieldOfView(), 5.0f, 170.0f)) / 2);
  return now > 0 ? std::clamp(narrow / now, 0.25f, 4.0f) : 1.0f;
}

bool ChaseCamera::Goal(Vec3& position, Quat& rotation) const {
  const GameObject* t = target_.get();
  if (!t) return false;
  const Transform& tt = t->transform();
  const Vec3 at = tt.position();
  const Vec3 forward = Heading();
  switch (mode) {
    case Mode::Chase: {
      // Behind the heading the camera has turned to so far, at a distance that keeps the car the
      // same size on screen as the field of view widens.
      const Vec3 behind = haveYaw_ ? Vec3(std::sin(yaw_), 0, std::cos(yaw_)) : forward;
      const float scale = SizeKeepingScale();
      position = at - behind * (distance * scale) + Vec3(0, height * scale, 0);
      rotation = Looking(position, at + Vec3(0, lookHeight, 0), behind);
      return true;
    }
    case Mode::Hood:
      position = tt.TransformPoint({0, 1.1f, 0.4f});
      rotation = tt.rotation();
      return true;
    case Mode::Bumper:
      position = tt.TransformPoint({0, 0.6f, 2.3f});
      rotation = tt.rotation();
      return true;
    case Mode::Overhead:
      position = at + Vec3(0, overheadHeight, 0) - forward * 0.01f;
      rotation = Looking(position, at, forward);
      return true;
    case Mode::Orbit: {
      const float a = glm::radians(orbitAngle_);
      position = at + Vec3(std::sin(a) * distance, height, std::cos(a) * distance);
      rotation = Looking(position, at + Vec3(0, lookHeight, 0), forward);
      return true;
    }
  }
  return false;
}

void ChaseCamera::Snap() {
  if (target_) {
    const Vec3 f = Heading();
    // atan2(x, z) measures the yaw from +z, matching the (sin, cos) pair with which Goal turns it
    // back into a direction. Setting it before Goal puts the chase view straight behind the car.
    yaw_ = std::atan2(f.x, f.z);
    haveYaw_ = true;
  }
  Vec3 p;
  Quat q;
  if (!Goal(p, q)) return;
  transform().SetPosition(p);
  transform().SetRotation(q);
}

void ChaseCamera::FollowPlayerVehicle() {
  const GameObject* t = target_.get();
  // An inactive target counts as lost too, and is replaced once an enabled player vehicle is
  // found; until then it stays.
  if (t && t->activeInHierarchy()) return;
  // Without a live target the camera follows the player's vehicle now driving, as a level
  // that switches vehicles on at start expects.
  for (VehicleController* v : FindObjectsOfType<VehicleController>())
    if (v->playerInput && v->isActiveAndEnabled()) {
      SetTarget(v->gameObject());
      Snap();
      return;
    }
}

void ChaseCamera::LateUpdate() {
  FollowPlayerVehicle();
  const float dt = static_cast<float>(Time::deltaTime());
  // Wrapped at 360 so that the angle stays small and keeps its float precision; it advances even
  // without a target.
  if (mode == Mode::Orbit) orbitAngle_ = std::fmod(orbitAngle_ + orbitSpeed * dt, 360.0f);
  if (!target_) return;
  // The chase view turns after the car's heading, never falling behind its position: the car
  // keeps its place and size on screen at any speed while the view swings round in bends.
  const Vec3 f = Heading();
  const float heading = std::atan2(f.x, f.z);
  if (!haveYaw_) yaw_ = heading;
  haveYaw_ = true;
  // The shortest way round: from a yaw of 170 degrees to a heading of -170 the plain difference is
  // -340, and the remainder makes it +20. It also lets yaw_ run past a full turn unharmed.
  const float turn = std::remainder(heading - yaw_, 2 * glm::pi<float>());
  // The exponential share makes the easing independent of frame rate: toward a fixed heading, two
  // steps of dt / 2 turn as far as one of dt.
  yaw_ += turn * (1.0f - std::exp(-followSharpness * dt));
  Vec3 goal;
  Quat look;
  if (!Goal(goal, look)) return;
  Transform& me = transform();
  // The rigid modes sit on the car and the chase rides with it; the others ease toward their spot.
  const bool rigid = mode == Mode::Hood || mode == Mode::Bumper || mode == Mode::Chase;
  const float k = rigid ? 1.0f : 1.0f - std::exp(-followSharpness * dt);
  me.SetPosition(glm::mix(me.position(), goal, k));
  const Vec3 lookAt = target_->transform().position() + Vec3(0, lookHeight, 0);
  // Outside the rigid car views the aim is taken from the position actually reached, not from the
  // goal, so the car stays centred while the camera is still easing.
  me.SetRotation(mode == Mode::Hood || mode == Mode::Bumper ? look : Looking(me.position(), lookAt, look * Vec3(0, 0, 1)));

  if (Camera* cam = GetComponent<Camera>()) {
    const GameObject* t = target_.get();
    const VehicleController* v = t->GetComponent<VehicleController>();
    const float speed = v ? v->speedKmh() : 0.0f;
    // With a range of 60 to 80 degrees and full speed at 200 km/h, 100 km/h gives a share of 0.5
    // and aims for 70. The floor of 1 avoids dividing by zero, and `top` keeps speed from ever
    // narrowing the view.
    const float share = std::clamp(speed / std::max(1.0f, fovFullSpeedKmh), 0.0f, 1.0f);
    const float top = std::max(maxFieldOfView, minFieldOfView);
    const float fov = minFieldOfView + (top - minFieldOfView) * share;
    cam->SetFieldOfView(cam->fieldOfView() + (fov - cam->fieldOfView()) * (1.0f - std::exp(-4.0f * dt)));
  }
}

// The yaw and the orbit angle are not registered: they are running state that LateUpdate carries
// from frame to frame.
void ChaseCamera::Register(TypeBuilder<ChaseCamera>& t) {
  using C = ChaseCamera;
  t.Property("target", &C::targetRef, &C::SetTargetRef)
      .Enum("mode", &C::mode, {"Chase", "Hood", "Bumper", "Overhead", "Orbit"})
      .Field("modeSwitchCount", &C::modeSwitchCount)
      .Field("minFieldOfView", &C::minFieldOfView)
      .Field("maxFieldOfView", &C::maxFieldOfView)
      .Field("fovFullSpeedKmh", &C::fovFullSpeedKmh)
      .Field("autoReverse", &C::autoReverse)
      .Field("distance", &C::distance)
      .Field("height", &C::height)
      .Field("lookHeight", &C::lookHeight)
      .Field("followSharpness", &C::followSharpness)
      .Field("overheadHeight", &C::overheadHeight)
      .Field("orbitSpeed", &C::orbitSpeed)
      .Op("ChangeMode", &C::ChangeMode)
      .Op("Snap", &C::Snap);
}

namespace {
}

}  // namespace torvane::platform
