/*
 * Holds a triangle mesh and turns it into clean input for the shape builder. Resolve takes the
 * collider's own vertices first, and otherwise generates a box or plane from the object's
 * MeshPrimitive.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/reflect/type_builder.h"

#include "engine/render/mesh_primitive.h"

namespace torvane::engine {

namespace {

void BoxMesh(const Vec3& size, std::vector<Vec3>& v, std::vector<int>& idx) {
  const Vec3 h = size * 0.5f;
  // Bits 0, 1 and 2 of the corner number choose the positive side on x, y and z, so corner 5 is
  // (+x, -y, +z). The face table depends on this numbering.
  for (int i = 0; i < 8; ++i) v.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  // two triangles per face, wound outwards
  static constexpr int kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  idx.assign(std::begin(kFaces), std::end(kFaces));
}

void PlaneMesh(const Vec3& size, std::vector<Vec3>& v, std::vector<int>& idx) {
  const float x = size.x * 0.5f, z = size.z * 0.5f;
  v = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}};
  // Both triangles are wound so that their normals point along +Y.
  idx = {0, 2, 1, 0, 3, 2};
}

}  // namespace

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}

void MeshCollider::SetVerticesValue(std::vector<Vec3> v) {
  vertices_ = std::move(v);
  ShapeChanged();
}

void MeshCollider::SetTrianglesValue(std::vector<int> t) {
  triangles_ = std::move(t);
  ShapeChanged();
}

std::size_t MeshCollider::Resolve(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  vertices.clear();
  indices.clear();
  if (vertices_.empty()) {
    const MeshPrimitive* prim = gameObject() ? gameObject()->GetComponent<MeshPrimitive>() : nullptr;
    if (prim && prim->shape == MeshPrimitive::Shape::Box) BoxMesh(prim->size, vertices, indices);
    else if (prim && prim->shape == MeshPrimitive::Shape::Plane) PlaneMesh(prim->size, vertices, indices);
    // Without vertices or a usable primitive both lists stay empty, and nothing counts as skipped.
    return 0;
  }
  vertices = vertices_;
  const int n = static_cast<int>(vertices_.size());
  // The division drops an incomplete last triangle without counting it as skipped: 7 indices give
  // 2 triangles.
  const std::size_t count = (triangles_.empty() ? vertices_.size() : triangles_.size()) / 3;
  std::size_t skipped = 0;
  indices.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    // With no index list, triangle 2 uses vertices 6, 7 and 8.
    const int a = triangles_.empty() ? static_cast<int>(3 * i) : triangles_[3 * i];
    const int b = triangles_.empty() ? a + 1 : triangles_[3 * i + 1];
    const int c = triangles_.empty() ? a + 2 : triangles_[3 * i + 2];
    // One bad index drops the whole triangle, so each index passed on lies in 0 to n - 1.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++skipped;
      continue;
    }
    indices.insert(indices.end(), {a, b, c});
  }
  return skipped;
}

void MeshCollider::Register(TypeBuilder<MeshCollider>& t) {
  t.Property("vertices", &MeshCollider::VerticesValue, &MeshCollider::SetVerticesValue)
      .Property("triangles", &MeshCollider::TrianglesValue, &MeshCollider::SetTrianglesValue)
      .Base<Collider>();
}

namespace {
}

}  // namespace torvane::engine
