#pragma once
// Internal to engine/nav sources: the Recast side of the navigation mesh.
#include <string>
#include <vector>

#include <DetourNavMesh.h>

#include "engine/nav/nav_mesh.h"

namespace torvane::engine {

/// World-space triangles the navigation mesh is built from.
struct NavGeometry {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> triangles;   // three vertex indices each, facing up where they face at all
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

/// The navigation-static boxes and meshes of the active objects of the current world.
NavGeometry CollectNavGeometry();

/// A tiled Detour mesh of the geometry; null with `error` set when nothing walkable results.
dtNavMesh* BuildNavMesh(const NavGeometry& geometry, const NavMeshSettings& settings, std::string& error);

}  // namespace torvane::engine
