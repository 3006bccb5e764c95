/*
 * Gives a world its navigation mesh and answers path and position queries on it. A scene load or
 * the first query after it leads to BuildFrom, which tries the mesh in memory, then the disk
 * cache, then a full build. Queries pass through Ready first, which compares the world's scene
 * counter with the one of the last attempt. They share one Detour query object and its scratch
 * arrays, so two queries on the same world must not overlap.
 */
#include "engine/nav/nav_mesh_world.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/run_context.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_mesh_cache.h"
#include "engine/scene/per_world.h"

namespace torvane::engine {

namespace {
// A longer route is cut to this many polygons; CalculatePath then sees that the last one is not
// the destination's and reports it as partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kSearchNodes = 4096;
}  // namespace

// The query keeps a plain pointer to the mesh. Members are destroyed in reverse order, so
// declaring `mesh` first lets the query go before it.
struct NavMeshWorldImpl {
  struct FreeMesh {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  };
  struct FreeQuery {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  };
  std::unique_ptr<dtNavMesh, FreeMesh> mesh;
  std::unique_ptr<dtNavMeshQuery, FreeQuery> query{dtAllocNavMeshQuery()};
  dtQueryFilter filter;  // every area, every polygon
  // Scratch reused by every query.
  dtPolyRef polys[kMaxPathPolys];
  float corners[kMaxCorners * 3];
};

NavMeshWorld::NavMeshWorld(World& world) : world_(world), impl_(std::make_unique<NavMeshWorldImpl>()) {}

// Defined here because destroying impl_ needs the complete NavMeshWorldImpl, which the header only
// declares.
NavMeshWorld::~NavMeshWorld() = default;

NavMeshWorld& NavMeshWorld::Install(World& world) {
  NavMeshWorld& nav = PerWorld<NavMeshWorld>::Get(world);
  if (!nav.installed_) {
    world.AddSystem(&nav);
    nav.installed_ = true;
  }
  return nav;
}

NavMeshWorld& NavMeshWorld::Current() {
  // Find rather than Get: a lookup must not create navigation that nobody installed.
  if (NavMeshWorld* n = PerWorld<NavMeshWorld>::Find(World::Current())) return *n;
  throw MissingService("NavMeshWorld: this world has no navigation (NavMeshWorld::Install)");
}

void NavMeshWorld::OnSceneLoaded() {
  // A scene without marked geometry (a menu) keeps the old way: a query there builds, and says why
  // it found nothing.
  const NavGeometry geometry = CollectNavGeometry();
  if (geometry.triangleCount() == 0) return;
  BuildFrom(geometry);
}

// The mesh of an earlier scene may still be held for reuse, so the pointer alone is not enough.
// Built at scene count 3, it no longer counts as built at 4.
bool NavMeshWorld::built() const { return impl_->mesh != nullptr && buildScene_ == world_.scenesLoaded(); }

bool NavMeshWorld::Build(const NavMeshSettings& settings) {
  settings_ = settings;
  return BuildFrom(CollectNavGeometry());
}

bool NavMeshWorld::BuildFrom(const NavGeometry& geometry) {
  const NavMeshSettings& settings = settings_;
  // Recorded before anything can fail, so a scene without a usable mesh is tried once and not
  // again by every query. An explicit Build still tries again.
  buildScene_ = world_.scenesLoaded();
  // Restart and Next reload the scene they leave: the same geometry gives the same mesh.
  if (impl_->mesh && settings == builtSettings_ && geometry.vertices == builtVertices_ &&
      geometry.triangles == builtTriangles_)
    return true;
  impl_->mesh.reset();
  builtVertices_.clear();
  builtTriangles_.clear();
  std::string error;
  const std::string scene = world_.activeSceneName().empty() ? std::string("(no scene)") : world_.activeSceneName();
  dtNavMesh* mesh = nullptr;
  // Hashing all the geometry is skipped without a cache folder; the 0 is then not used.
  const std::uint64_t key = cacheFolder_.empty() ? 0 : NavCacheKey(geometry, settings);
  lastFromCache_ = false;
  if (!cacheFolder_.empty()) {
    std::string why;
    mesh = LoadCachedNavMesh(cacheFolder_, key, why);
    lastFromCache_ = mesh != nullptr;
    if (!mesh) Log::Infof("navigation mesh of {}: building it ({})", scene, why);
  }
  if (!mesh) {
    mesh = BuildNavMesh(geometry, settings, error);
    std::string why;
    // A failed save costs only the next start's time; the mesh just built is used all the same.
    if (mesh && !cacheFolder_.empty() && !SaveCachedNavMesh(cacheFolder_, key, *mesh, why))
      Log::Warningf("navigation mesh of {}: not cached ({}); the next start builds it again", scene, why);
  }
  if (!mesh) {
    Log::Warningf("navigation mesh of {}: {}; path queries find nothing", scene, error);
    return false;
  }
  impl_->mesh.reset(mesh);
  if (!impl_->query || dtStatusFailed(impl_->query->init(mesh, kSearchNodes))) {
    Log::Errorf("navigation mesh of {}: the path query could not be set up", scene);
    // Dropping the mesh makes Ready report false, so no query runs on a query object that was not
    // set up.
    impl_->mesh.reset();
    return false;
  }
  // Stored only after success, so the reuse check above compares against what the held mesh was
  // really built from.
  builtVertices_ = geometry.vertices;
  builtTriangles_ = geometry.triangles;
  builtSettings_ = settings;
  return true;
}

bool NavMeshWorld::Ready() {
  if (buildScene_ != world_.scenesLoaded()) Build(settings_);
  return impl_->mesh != nullptr;
}

bool NavMeshWorld::CalculatePath(const Vec3& start, const Vec3& end, NavPath& path) {
  // Cleared first, so every false return leaves an empty path with status Invalid.
  path.ClearCorners();
  if (!Ready()) return false;
  NavMeshWorldImpl& m = *impl_;
  // Detour takes half sizes: the search box reaches this far to each side of the point.
  const float extents[3] = {NavMesh::kEndSearchHorizontal, NavMesh::kEndSearchVertical, NavMesh::kEndSearchHorizontal};
  const float from[3] = {start.x, start.y, start.z};
  const float to[3] = {end.x, end.y, end.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPos[3], endPos[3];
  m.query->findNearestPoly(from, extents, &m.filter, &startRef, startPos);
  m.query->findNearestPoly(to, extents, &m.filter, &endRef, endPos);
  // A reference of 0 means no polygon was found in the box.
  if (!startRef || !endRef) return false;

  int count = 0;
  const dtStatus found = m.query->findPath(startRef, endRef, startPos, endPos, &m.filter, m.polys, &count, kMaxPathPolys);
  if (dtStatusFailed(found) || count == 0) return false;
  const bool partial = dtStatusDetail(found, DT_PARTIAL_RESULT) || m.polys[count - 1] != endRef;
  if (partial) {
    // the reachable point closest to the destination, on the last polygon reached
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(m.polys[count - 1], endPos, closest, nullptr)))
      dtVcopy(endPos, closest);
  }
  int corners = 0;
  // Pulls the polygon corridor tight into corner points, written as x, y, z in a row: corner 2
  // sits at indices 6 to 8.
  if (dtStatusFailed(m.query->findStraightPath(startPos, endPos, m.polys, count, m.corners, nullptr, nullptr, &corners,
                                               kMaxCorners)) ||
      corners == 0)
    return false;
  path.corners.reserve(static_cast<std::size_t>(corners));
  for (int i = 0; i < corners; ++i) path.corners.emplace_back(m.corners[3 * i], m.corners[3 * i + 1], m.corners[3 * i + 2]);
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return true;
}

bool NavMeshWorld::SamplePosition(const Vec3& source, float maxDistance, NavMeshHit& hit) {
  hit = NavMeshHit{};
  // Written as a negation so that NaN is refused along with zero and negative distances.
  if (!(maxDistance > 0) || !Ready()) return false;
  NavMeshWorldImpl& m = *impl_;
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  const float at[3] = {source.x, source.y, source.z};
  dtPolyRef ref = 0;
  float nearest[3];
  m.query->findNearestPoly(at, extents, &m.filter, &ref, nearest);
  if (!ref) return false;
  const Vec3 p(nearest[0], nearest[1], nearest[2]);
  const float d = glm::distance(p, source);
  // The search box is a cube, so its corners lie beyond maxDistance. With 2, a point offset by 1.5
  // on each axis is inside the box but about 2.6 away, and is refused.
  if (d > maxDistance) return false;
  hit.position = p;
  hit.distance = d;
  hit.hit = true;
  return true;
}

}  // namespace torvane::engine
