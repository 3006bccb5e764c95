#pragma once
#include <memory>
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A simple solid the front end draws at its object: a box, sphere, cylinder, capsule or
/// plane of `size` (local units, before the object's scale) with a named material.
class MeshPrimitive : public Component {
 public:
  enum class Shape { Box, Sphere, Cylinder, Capsule, Plane };

  Shape shape = Shape::Box;
  Vec3 size{1, 1, 1};
  /// Material name in Materials; empty draws the default look.
  std::string materialName;
  /// When set, `color` replaces the material's tint for this renderer only.
  bool overrideColor = false;
  Color color{};
  bool castShadows = true;

  /// The named material, shared with every renderer naming it; null when unset or unknown.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(const std::shared_ptr<Material>& m);
  /// This renderer's own copy, made on first use from the shared material (or a default one);
  /// the renderer then names the copy, so changes to it show here only.
  std::shared_ptr<Material> material();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Register(TypeBuilder<MeshPrimitive>& t);

 private:
  std::shared_ptr<Material> instance_;
};

}  // namespace torvane::engine
