#include "engine/render/model_renderer.h"

#include <algorithm>

#include "engine/reflect/type_builder.h"
#include "engine/render/render_lists.h"
#include "engine/scene/world.h"

namespace torvane::engine {

namespace {
// Deceleration (m/s²) that reads as braking rather than rolling to a stop, and how long the
// lights stay on after it, so that a stop does not flicker them.
constexpr float kBrakingDeceleration = 3.5f;
constexpr float kBrakeHoldSeconds = 0.25f;
}  // namespace

void ModelRenderer::OnEnable() {
  havePosition_ = false;
  RenderLists::Enable(*this);
}

void ModelRenderer::OnDisable() { RenderLists::Disable(*this); }

void ModelRenderer::LateUpdate() {
  const float dt = static_cast<float>(Time::deltaTime());
  // standing still with the lights out: stays so until the transform changes
  const std::uint64_t count = transform().changeCount();
  if (havePosition_ && lastSpeed_ == 0 && brakeHold_ == 0 && count == restingCount_) return;
  restingCount_ = count;
  const Vec3 p = transform().position();
  if (!havePosition_ || dt <= 0) {
    havePosition_ = havePosition_ || dt > 0;
    lastPosition_ = p;
    lastSpeed_ = 0;
    return;
  }
  const float speed = glm::length(p - lastPosition_) / dt;
  const float deceleration = (lastSpeed_ - speed) / dt;
  lastPosition_ = p;
  lastSpeed_ = speed;
  if (deceleration > kBrakingDeceleration && speed > 0.3f) brakeHold_ = kBrakeHoldSeconds;
  else brakeHold_ = std::max(0.0f, brakeHold_ - dt);
  braking_ = brakeHold_ > 0;
}

void ModelRenderer::Register(TypeBuilder<ModelRenderer>& t) {
  t.Field("model", &ModelRenderer::model)
      .Field("part", &ModelRenderer::part)
      .Field("paint", &ModelRenderer::paint)
      .Field("castShadows", &ModelRenderer::castShadows);
}

}  // namespace torvane::engine
