#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh_primitive.h"

namespace torvane::frontend {

/// One vertex of a primitive: position, normal and texture coordinate.
struct MeshVertex {
  engine::Vec3 position;
  engine::Vec3 normal;
  engine::Vec2 uv;
};

/// Triangles of one unit-sized primitive, wound counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

/// Builds the unit solids the mesh primitives are drawn from: each fits the cube -0.5..0.5
/// (the plane lies at y = 0), so a primitive's model matrix is its object's times its size.
class PrimitiveMeshes {
 public:
  PrimitiveMeshes() = delete;

  static constexpr int kShapeCount = 5;
  /// Detail levels of the round shapes, finest first; boxes and planes are the same at each.
  static constexpr int kLodCount = 3;

  /// A plane's `lod` is its grid (PlaneGrid) instead.
  static MeshData Build(engine::MeshPrimitive::Shape shape, int lod = 0);
  /// Grids a plane is divided into: 1 to 32 cells (powers of two) along each side.
  static constexpr int kPlaneSteps = 6;
  static constexpr int kPlaneGrids = kPlaneSteps * kPlaneSteps;
  /// The grid for a plane of `sizeX` by `sizeZ` metres: cells of about 16 m, which per-vertex fog
  /// and lighting need and no more (a long road needs cells along it, not across).
  static int PlaneGrid(float sizeX, float sizeZ);
  /// A flat square in x/y facing +z, for billboards and shadows.
  static MeshData Quad();
};

}  // namespace torvane::frontend
