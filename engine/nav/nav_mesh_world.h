#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace torvane::engine {

struct NavGeometry;
struct NavMeshWorldImpl;

/// One world's navigation mesh and its query state (behind NavMesh). Installed in a world, it builds
/// each scene's mesh while the scene loads; otherwise the first query after a load builds it.
class NavMeshWorld final : public FrameSystem {
 public:
  explicit NavMeshWorld(World& world);
  ~NavMeshWorld() override;
  NavMeshWorld(const NavMeshWorld&) = delete;
  NavMeshWorld& operator=(const NavMeshWorld&) = delete;

  /// The navigation of `world`, joined to its frame so that scene loads build the mesh. Call it at
  /// start-up, outside other systems' callbacks.
  static NavMeshWorld& Install(World& world);
  /// The navigation of the current world; throws MissingService when none was installed.
  static NavMeshWorld& Current();

  /// Keeps built meshes in `folder`, keyed by the geometry and settings they come from, so that a
  /// scene whose geometry did not change loads its mesh instead of building it. Empty: no cache.
  void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
  /// Whether the mesh now in use came from the cache.
  bool lastFromCache() const { return lastFromCache_; }

  /// Builds the mesh of the scene just loaded, when it has marked static geometry.
  void OnSceneLoaded() override;

  bool Build(const NavMeshSettings& settings);
  bool CalculatePath(const Vec3& start, const Vec3& end, NavPath& path);
  bool SamplePosition(const Vec3& source, float maxDistance, NavMeshHit& hit);
  bool built() const;

 private:
  /// Builds once per scene load, on demand.
  bool Ready();
  bool BuildFrom(const NavGeometry& geometry);

  World& world_;
  NavMeshSettings settings_;
  int buildScene_ = -1;  // World::scenesLoaded() when last built or tried
  // What the current mesh was built from and with: a reload of the same scene reuses it.
  std::vector<float> builtVertices_;
  std::vector<int> builtTriangles_;
  NavMeshSettings builtSettings_;
  bool installed_ = false;
  std::filesystem::path cacheFolder_;
  bool lastFromCache_ = false;
  std::unique_ptr<NavMeshWorldImpl> impl_;
};

}  // namespace torvane::engine
