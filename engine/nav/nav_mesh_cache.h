#pragma once
// Internal to engine/nav sources: built navigation meshes kept on disk, keyed by what they were built from.
#include <cstdint>
#include <filesystem>
#include <string>

#include <DetourNavMesh.h>

#include "engine/nav/nav_mesh.h"

namespace torvane::engine {

struct NavGeometry;

/// Names the mesh that `geometry` and `settings` build: equal inputs, equal keys.
std::uint64_t NavCacheKey(const NavGeometry& geometry, const NavMeshSettings& settings);

/// The cached mesh of `key` in `folder`, or null with `error` set (none yet, damaged, another key).
dtNavMesh* LoadCachedNavMesh(const std::filesystem::path& folder, std::uint64_t key, std::string& error);

/// Writes `mesh` as the cache of `key` (whole or not at all) and keeps the folder to its newest few.
bool SaveCachedNavMesh(const std::filesystem::path& folder, std::uint64_t key, const dtNavMesh& mesh, std::string& error);

}  // namespace torvane::engine
