#pragma once
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A repeating fade-in of a material's alpha: from 0 to 1 at alphaChangeSpeed per second, then 0 again.
class ChangeAlpha : public engine::Component {
 public:
  std::shared_ptr<engine::Material> targetMaterial;
  float currentAlpha = 0;
  float alphaChangeSpeed = 0.5f;

  /// Registered as "targetMaterial": the material's name; an unknown name leaves it unset.
  std::string targetMaterialName() const;
  void SetTargetMaterialName(std::string name);

  void Update() override;

  static void Register(engine::TypeBuilder<ChangeAlpha>& t);
};

}  // namespace torvane::game
