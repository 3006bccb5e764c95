#pragma once
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Scrolls its object's texture sideways without end, on a private copy of the material.
class TextureOffset : public engine::Component {
 public:
  float scrollSpeed = 0.5f;
  /// The object's own material, taken when the scene starts.
  std::shared_ptr<engine::Material> material;

  /// Registered as "material": the material's name.
  std::string materialName() const;
  void SetMaterialName(std::string name);

  void Start() override;
  void Update() override;

  static void Register(engine::TypeBuilder<TextureOffset>& t);
};

}  // namespace torvane::game
