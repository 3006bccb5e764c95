#pragma once
#include <string>

#include "engine/core/vector.h"

namespace torvane::engine {

/// A surface look shared by the renderers that name it: a tint and a main texture placed by
/// offset and scale. Changing a shared material changes every renderer using it; a renderer's
/// own copy comes from MeshPrimitive::material().
class Material {
 public:
  std::string name;
  Color color{};
  /// Texture name as the asset loader knows it; empty for none.
  std::string mainTexture;
  Vec2 mainTextureOffset{0, 0};
  Vec2 mainTextureScale{1, 1};
  /// The shading the front end applies ("Standard", "Unlit", "Transparent").
  std::string shader = "Standard";
};

}  // namespace torvane::engine
