#pragma once
#include <memory>

#include "engine/nav/nav_mesh.h"
#include "engine/scene/world.h"

namespace torvane::engine {

struct NavMeshWorldImpl;

/// One world's navigation mesh and its query state (behind NavMesh).
class NavMeshWorld {
 public:
  explicit NavMeshWorld(World& world);
  ~NavMeshWorld();
  NavMeshWorld(const NavMeshWorld&) = delete;
  NavMeshWorld& operator=(const NavMeshWorld&) = delete;

  static NavMeshWorld& Current();

  bool Build(const NavMeshSettings& settings);
  bool CalculatePath(const Vec3& start, const Vec3& end, NavPath& path);
  bool SamplePosition(const Vec3& source, float maxDistance, NavMeshHit& hit);
  bool built() const;

 private:
  /// Builds once per scene load, on demand.
  bool Ready();

  World& world_;
  NavMeshSettings settings_;
  int buildScene_ = -1;  // World::scenesLoaded() when last built or tried
  std::unique_ptr<NavMeshWorldImpl> impl_;
};

}  // namespace torvane::engine
