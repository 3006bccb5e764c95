/*
 * Forwards the static navigation calls to the NavMeshWorld of whichever world is current at the
 * moment of the call; no state is kept here.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/nav/nav_mesh_world.h"

namespace torvane::engine {

bool NavMesh::Build(const NavMeshSettings& settings) { return NavMeshWorld::Current().Build(settings); }

bool NavMesh::CalculatePath(const Vec3& start, const Vec3& end, NavPath& path) {
  return NavMeshWorld::Current().CalculatePath(start, end, path);
}

bool NavMesh::SamplePosition(const Vec3& source, float maxDistance, NavMeshHit& hit) {
  return NavMeshWorld::Current().SamplePosition(source, maxDistance, hit);
}

bool NavMesh::IsBuilt() { return NavMeshWorld::Current().built(); }

}  // namespace torvane::engine
