/*
 * Moves a material's texture offset along its first coordinate as time passes. Start settles which
 * material is used, and Update writes to it each frame or does nothing without one.
 */
#include "game/presentation/texture_offset.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/world.h"

namespace torvane::game {

std::string TextureOffset::materialName() const { return material ? material->name : std::string(); }

void TextureOffset::SetMaterialName(std::string name) {
  material = name.empty() ? nullptr : engine::Materials::Load(name);
}

void TextureOffset::Start() {
  // The object's own copy, so other renderers of the same material do not scroll.
  if (auto* renderer = GetComponent<engine::MeshPrimitive>()) {
    // The renderer's material takes precedence over one set earlier by name.
    material = renderer->material();
  } else if (!material) {
    engine::Log::Errorf("TextureOffset on {}: no renderer and no material; nothing scrolls", gameObject()->Path());
  }
}

void TextureOffset::Update() {
  if (!material) return;
  // Computed from the total time, not added up, so a new speed makes the texture jump: at 10 s,
  // going from 0.5 to 1 moves the offset from 5 to 10.
  material->mainTextureOffset = {static_cast<float>(engine::Time::time() * scrollSpeed), 0};
}

void TextureOffset::Register(engine::TypeBuilder<TextureOffset>& t) {
  t.Field("scrollSpeed", &TextureOffset::scrollSpeed)
      .Property("material", &TextureOffset::materialName, &TextureOffset::SetMaterialName);
}

}  // namespace torvane::game
