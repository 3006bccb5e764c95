#pragma once
#include "engine/core/vector.h"
#include "engine/nav/nav_path.h"

namespace torvane::engine {

/// How the navigation mesh is voxelised and which agent it is for.
struct NavMeshSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  /// Highest step the agent walks up.
  float agentMaxClimb = 0.4f;
  /// Steepest walkable slope, degrees.
  float agentMaxSlope = 45.0f;
  /// Horizontal and vertical voxel size, metres: fine enough for a road between obstacles, coarse
  /// enough that a scene of a square kilometre builds in a fraction of a second.
  float cellSize = 0.5f;
  float cellHeight = 0.2f;
  /// Tile edge in cells; large scenes are built tile by tile.
  int tileSize = 128;

  bool operator==(const NavMeshSettings&) const = default;
};

/// The nearest point on the navigation mesh.
struct NavMeshHit {
  Vec3 position{0, 0, 0};
  float distance = 0;
  bool hit = false;
};

/// The navigation mesh of the current world's scene, built with Recast from the static colliders marked
/// navigationStatic (boxes and meshes) with the settings of the last Build (or the defaults). A world
/// whose host installed its navigation (NavMeshWorld::Install) builds it while each scene loads, from
/// the objects active then; otherwise the first query after a load builds it. Build rebuilds it now,
/// for geometry activated or marked later.
struct NavMesh {
  /// Half extents (x, y, z) of the search for the mesh under a path's start and end.
  static constexpr float kEndSearchHorizontal = 2.0f;
  static constexpr float kEndSearchVertical = 4.0f;

  /// Builds the mesh now from the current scene; false (with a log message) when nothing walkable results.
  static bool Build(const NavMeshSettings& settings = {});
  /// A path from start to end: true with corners when the mesh joins them (status Complete) or comes
  /// closest at its last corner (Partial); false with no corners when an end lies off the mesh.
  static bool CalculatePath(const Vec3& start, const Vec3& end, NavPath& path);
  /// The point of the mesh nearest to `source` within maxDistance.
  static bool SamplePosition(const Vec3& source, float maxDistance, NavMeshHit& hit);
  /// True when the current scene's mesh exists (without building it).
  static bool IsBuilt();
};

}  // namespace torvane::engine
