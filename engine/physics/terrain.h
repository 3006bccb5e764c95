#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/render/render_mesh.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// Ground that is not flat: a grid of heights over a rectangle centred on the object, `size.x`
/// wide and `size.z` deep, `samples` heights per side (rows along +z, each row along +x; heights in
/// the object's frame). When the object starts it gives its triangles to the MeshCollider on the
/// object (adding one when there is none), so Bullet collides with them exactly and the
/// navigation mesh is built from them (`navigationStatic`), and the front end draws them.
class Terrain : public Component, public RenderMeshSource {
 public:
  Vec3 size{100, 0, 100};
  int samples = 2;
  std::vector<float> heights;
  Color color{0.8f, 0.8f, 0.8f, 1};
  /// Texture repeats across the whole terrain.
  float uvScale = 1;
  /// The part the navigation mesh is built on (x and z of the object's frame, a triangle counts
  /// by its centre); when min is not below max in both, all of it.
  Vec3 navigationMin{0, 0, 0}, navigationMax{0, 0, 0};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Builds the triangles, the collider's mesh and the drawn mesh again from the grid (the
  /// object's start does it once).
  void Rebuild();

  /// The ground's height at (x, z) of the object's frame, on the triangles; the nearest edge's
  /// height outside the grid. 0 for a terrain without a valid grid.
  float HeightAt(float x, float z) const;
  bool HasNavigationArea() const { return navigationMin.x < navigationMax.x && navigationMin.z < navigationMax.z; }
  bool InNavigationArea(float x, float z) const {
    return !HasNavigationArea() ||
           (x >= navigationMin.x && x <= navigationMax.x && z >= navigationMin.z && z <= navigationMax.z);
  }
  /// True when the grid has samples × samples heights, at least 2 per side, all finite.
  bool Valid() const;

  const RenderMesh* renderMesh() const override { return mesh_.indices.empty() ? nullptr : &mesh_; }

  static void Register(TypeBuilder<Terrain>& t);

 private:
  float At(int ix, int iz) const { return heights[static_cast<std::size_t>(iz * samples + ix)]; }

  RenderMesh mesh_;
};

/// Painted bands laid on the ground: each polyline of `points` (x, y, z in the object's frame; a
/// new polyline begins at every index of `starts`) is the centre of a band `widths[i]` wide (the
/// last width serves the polylines after it), flat across. With `dash` above 0 a band is drawn
/// in `dash`-metre pieces `gap` metres apart (centre lines). Only looks: nothing collides with it.
class RoadStrip : public Component, public RenderMeshSource {
 public:
  std::vector<Vec3> points;
  std::vector<int> starts;
  std::vector<float> widths{1};
  float dash = 0, gap = 0;
  Color color{0.3f, 0.3f, 0.3f, 1};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Builds the triangles again from the fields (the object's start does it once).
  void Rebuild();

  const RenderMesh* renderMesh() const override { return mesh_.indices.empty() ? nullptr : &mesh_; }

  static void Register(TypeBuilder<RoadStrip>& t);

 private:
  RenderMesh mesh_;
};

}  // namespace torvane::engine
