#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/vector.h"

namespace torvane::engine {

/// Triangles a component gives the front end to draw as they are, in its object's frame: one
/// normal and texture coordinate per vertex, three indices per triangle (counter-clockwise seen
/// from the side the normals face). `revision` grows whenever the triangles change.
struct RenderMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
  /// Per-vertex colours times `color`; none: `color` alone.
  std::vector<Color> colors;
  Color color{0.8f, 0.8f, 0.8f, 1};
  std::uint64_t revision = 0;
  /// Drawn on the minimap as well (roads); the ground is left to the map's background colour.
  bool onMap = false;
};

/// A component with a RenderMesh of its own (terrain): the front end draws it at the object.
class RenderMeshSource {
 public:
  virtual ~RenderMeshSource() = default;
  /// The mesh to draw, or null while there is none.
  virtual const RenderMesh* renderMesh() const = 0;
};

}  // namespace torvane::engine
