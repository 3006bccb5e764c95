/*
 * Raises a material's alpha a little each frame and starts again once it is full. currentAlpha
 * holds the progress between frames, while the registered property sets and reads the material by
 * name.
 */
#include "game/presentation/change_alpha.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/materials.h"
#include "engine/scene/world.h"

namespace torvane::game {

std::string ChangeAlpha::targetMaterialName() const { return targetMaterial ? targetMaterial->name : std::string(); }

void ChangeAlpha::SetTargetMaterialName(std::string name) {
  targetMaterial = name.empty() ? nullptr : engine::Materials::Load(name);
}

void ChangeAlpha::Update() {
  if (!targetMaterial) {
    engine::Log::Error("Target material is not assigned!");
    return;
  }
  // At 0.5 per second a full fade takes 2 s; the clamp stops a long frame from overshooting 1.
  currentAlpha = std::clamp(currentAlpha + alphaChangeSpeed * static_cast<float>(engine::Time::deltaTime()), 0.0f, 1.0f);
  targetMaterial->color.a = currentAlpha;
  // Reset after the write, so the material still receives the full 1 before the next fade.
  if (currentAlpha >= 1) currentAlpha = 0;
}

void ChangeAlpha::Register(engine::TypeBuilder<ChangeAlpha>& t) {
  t.Property("targetMaterial", &ChangeAlpha::targetMaterialName, &ChangeAlpha::SetTargetMaterialName)
      .Field("currentAlpha", &ChangeAlpha::currentAlpha)
      .Field("alphaChangeSpeed", &ChangeAlpha::alphaChangeSpeed);
}

}  // namespace torvane::game
