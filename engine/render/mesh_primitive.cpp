/*
 * Ties a drawn shape to its material by name alone, so lookups go through the Materials registry
 * and a private copy is made only when material() asks for one, while enabling and disabling moves
 * the component in and out of the render lists.
 */
#include "engine/render/mesh_primitive.h"

#include "engine/render/render_lists.h"

#include "engine/reflect/type_builder.h"

#include "engine/render/materials.h"

namespace torvane::engine {

std::shared_ptr<Material> MeshPrimitive::sharedMaterial() const {
  return materialName.empty() ? nullptr : Materials::Find(materialName);
}

void MeshPrimitive::SetSharedMaterial(const std::shared_ptr<Material>& m) { materialName = m ? m->name : std::string(); }

std::shared_ptr<Material> MeshPrimitive::material() {
  // Reused only while the component still names the copy and the registry still holds that very
  // object; otherwise a new copy is made from whatever the name finds now.
  if (instance_ && instance_->name == materialName && Materials::Find(materialName) == instance_) return instance_;
  std::shared_ptr<Material> shared = sharedMaterial();
  Material base;
  base.name = "Default";
  instance_ = Materials::CreateInstance(shared ? *shared : base);
  materialName = instance_->name;
  return instance_;
}

void MeshPrimitive::OnDestroy() {
  // The copy is registered by name, so letting go of instance_ alone would leave its entry behind.
  if (instance_) Materials::Remove(instance_->name);
  instance_.reset();
}

void MeshPrimitive::OnEnable() { RenderLists::Enable(*this); }

void MeshPrimitive::OnDisable() { RenderLists::Disable(*this); }

void MeshPrimitive::Register(TypeBuilder<MeshPrimitive>& t) {
  t.Enum("shape", &MeshPrimitive::shape, {"Box", "Sphere", "Cylinder", "Capsule", "Plane"})
      .Field("size", &MeshPrimitive::size)
      .Field("material", &MeshPrimitive::materialName)
      .Field("overrideColor", &MeshPrimitive::overrideColor)
      .Field("color", &MeshPrimitive::color)
      .Field("castShadows", &MeshPrimitive::castShadows);
}


}  // namespace torvane::engine
