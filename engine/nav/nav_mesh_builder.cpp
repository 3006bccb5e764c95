/*
 * Turns the scene's static colliders into a tiled Detour navigation mesh. CollectNavGeometry
 * flattens boxes and meshes into one world-space triangle list with its bounds. BuildNavMesh
 * checks settings and extent, sorts the triangles by tile, runs Recast on the tiles with up to
 * four workers, and joins the results on the calling thread. Workers share read-only input and an
 * atomic tile counter; each writes to its own context and to the slots of the tiles it took. The
 * caller owns the returned mesh, or gets null and a reason in error.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/log/log.h"
#include "engine/physics/terrain.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/scene/world.h"

namespace torvane::engine {

namespace {

// What one mesh may hold: Detour's tile references keep 14 bits for the tile, and Recast converts
// heights to int cells.
constexpr double kMaxTiles = 1 << 14;
constexpr double kMaxHeightCells = 1'000'000;
constexpr int kMaxTileCells = 4096;
// Limit for agent height, climb and radius and for the longest contour edge, each counted in cells
// before it is cast to int.
constexpr double kMaxAgentCells = 10'000;

void AddTriangle(NavGeometry& g, int a, int b, int c) {
  // Surfaces count whichever way they are wound: flip the ones that face down.
  const float* va = &g.vertices[3 * static_cast<std::size_t>(a)];
  const float* vb = &g.vertices[3 * static_cast<std::size_t>(b)];
  const float* vc = &g.vertices[3 * static_cast<std::size_t>(c)];
  const float e0x = vb[0] - va[0], e0z = vb[2] - va[2];
  const float e1x = vc[0] - va[0], e1z = vc[2] - va[2];
  // Recast marks a triangle walkable by the y of its normal, so one that faces down would not
  // count as ground. For a = (0,0,0), b = (1,0,0), c = (0,0,1) this gives 0*0 - 1*1 = -1, and b
  // and c are swapped. Vertical triangles give 0 and stay as they are.
  const float ny = e0z * e1x - e0x * e1z;  // y of cross(e0, e1)
  if (ny < 0) std::swap(b, c);
  g.triangles.insert(g.triangles.end(), {a, b, c});
}

// Stores the point in world space and returns its index, which counts points and not floats: after
// the third point the array holds 9 floats and the result is 2.
int AddVertex(NavGeometry& g, const glm::mat4& m, const Vec3& local) {
  const Vec3 w(m * glm::vec4(local, 1.0f));
  g.vertices.insert(g.vertices.end(), {w.x, w.y, w.z});
  return static_cast<int>(g.vertices.size() / 3 - 1);
}

void AddBox(NavGeometry& g, const BoxCollider& box) {
  const glm::mat4 m = box.transform().localToWorldMatrix();
  const Vec3 h = box.size() * 0.5f;
  const Vec3 c = box.center();
  // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
  // is +x, -y, +z. kFaces depends on this numbering.
  int v[8];
  for (int i = 0; i < 8; ++i)
    v[i] = AddVertex(g, m, c + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  // Two triangles for each face, in the order -z, +z, -y, +y, -x, +x. A transform that mirrors the
  // box or turns it over needs no other table, because AddTriangle corrects the winding.
  static constexpr int kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  for (int i = 0; i < 36; i += 3) AddTriangle(g, v[kFaces[i]], v[kFaces[i + 1]], v[kFaces[i + 2]]);
}

void AddMesh(NavGeometry& g, const MeshCollider& mesh) {
  std::vector<Vec3> verts;
  std::vector<int> idx;
  mesh.Resolve(verts, idx);  // bad indices are reported by the physics build
  const glm::mat4 m = mesh.transform().localToWorldMatrix();
  // A terrain walks only where its navigation area says: the hills beyond the roads would cost
  // the build most of its time for ground no path needs.
  const Terrain* terrain = mesh.GetComponent<Terrain>();
  if (terrain && terrain->HasNavigationArea()) {
    // Maps a terrain vertex to its index in g, with -1 for not added yet. Only vertices of kept
    // triangles are added, each once: the bounds are taken from every vertex in g, so unused hills
    // would still enlarge the tile grid.
    std::vector<int> index(verts.size(), -1);
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
      // The centroid is tested in the mesh's own coordinates, before the collider centre and the
      // transform are applied. A triangle across the area's edge is therefore kept or dropped
      // whole.
      const Vec3 centre = (verts[static_cast<std::size_t>(idx[i])] + verts[static_cast<std::size_t>(idx[i + 1])] +
                           verts[static_cast<std::size_t>(idx[i + 2])]) / 3.0f;
      if (!terrain->InNavigationArea(centre.x, centre.z)) continue;
      int t[3];
      for (int k = 0; k < 3; ++k) {
        // A reference into index, which is not resized here, so it stays valid while AddVertex
        // grows g.vertices.
        int& at = index[static_cast<std::size_t>(idx[i + static_cast<std::size_t>(k)])];
        if (at < 0) at = AddVertex(g, m, verts[static_cast<std::size_t>(idx[i + static_cast<std::size_t>(k)])] + mesh.center());
        t[k] = at;
      }
      AddTriangle(g, t[0], t[1], t[2]);
    }
    return;
  }
  // Must be read before the vertices are added. If a single box came first, base is 8 and the
  // mesh's index 3 becomes 11.
  const int base = static_cast<int>(g.vertices.size() / 3);
  for (const Vec3& v : verts) AddVertex(g, m, v + mesh.center());
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) AddTriangle(g, base + idx[i], base + idx[i + 1], base + idx[i + 2]);
}

/// Keeps Recast's errors for the log; tiles are built on worker threads, the log is written after.
class BuildContext final : public rcContext {
 public:
  // Passing true enables logging; without it rcContext does not call doLog.
  BuildContext() : rcContext(true) {}
  std::vector<std::string> errors;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) errors.emplace_back(msg, static_cast<std::size_t>(len));
  }
};

/// A built tile waiting to join the mesh.
struct TileData {
  int tx = 0, ty = 0;
  // Allocated by dtCreateNavMeshData and not freed by this struct: BuildNavMesh gives it to the
  // mesh or calls dtFree. Null means that the tile produced nothing.
  unsigned char* data = nullptr;
  int size = 0;
};

// Recast and Detour objects must go back through the free function that matches their allocator.
// With these deleters unique_ptr does that on early returns as well.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
struct FreeNavMesh {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};

int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
// Rounds up: the smallest r with 2^r at least v, so 8 gives 3 and 9 gives 4.
int Log2(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

/// Builds one tile from the triangles that reach it; false when it holds nothing walkable. Fails only on
/// Recast errors (kept by ctx).
bool BuildTile(BuildContext& ctx, const NavGeometry& g, const NavMeshSettings& s, rcConfig cfg, int tx, int ty,
               const std::vector<int>& tris, std::vector<unsigned char>& areas, TileData& out) {
  // cfg is a by-value copy, so the bounds set below belong to this tile alone and workers do not
  // disturb each other.
  if (tris.empty()) return false;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  cfg.bmin[0] = g.bmin[0] + static_cast<float>(tx) * tileWorld;
  cfg.bmin[1] = g.bmin[1];
  cfg.bmin[2] = g.bmin[2] + static_cast<float>(ty) * tileWorld;
  cfg.bmax[0] = cfg.bmin[0] + tileWorld;
  cfg.bmax[1] = g.bmax[1];
  cfg.bmax[2] = cfg.bmin[2] + tileWorld;
  // the border lets regions meet their neighbours' along tile edges
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // With the defaults a tile is 128 * 0.5 = 64 m and the border 4 * 0.5 = 2 m. Tile 1 of a scene
  // starting at 0 covers 64 to 128 and grows to 62 to 130: 68 m, the 136 cells of cfg.width.
  // Bounds and cell counts must agree like this.
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  const int count = static_cast<int>(tris.size() / 3);
  const int nv = static_cast<int>(g.vertices.size() / 3);

  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
  // The buffer is reused from tile to tile and Recast writes only the walkable entries, so it must
  // be zeroed first or a steep triangle could inherit an old mark.
  areas.assign(static_cast<std::size_t>(count), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nv, tris.data(), count, areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nv, tris.data(), areas.data(), count, *solid, cfg.walkableClimb))
    return false;
  // The filters work on the solid field and must run before it is compacted. The first lets the
  // agent step onto obstacles within its climb, the second removes spans beside larger drops, the
  // third those with too little headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return false;
  // Later steps read the compact field only; freeing this one now lowers peak memory while several
  // tiles are in progress.
  solid.reset();
  // Pulls the walkable area back from walls and edges by the agent's radius, so that a path for
  // its centre leaves room for its body. This has to come before regions and contours are traced.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;
  // Layer partitioning: no distance field and no watershed, a fraction of their cost on large open
  // ground, and no long thin polygons for paths to detour along.
  if (!rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) return false;

  std::unique_ptr<rcContourSet, FreeContours> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return false;
  if (cset->nconts == 0) return false;
  std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return false;
  std::unique_ptr<rcPolyMeshDetail, FreeDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return false;
  if (pmesh->npolys == 0) return false;
  // Detour's query filter accepts a polygon only if its flags share a bit with the include mask,
  // so walkable ones need a non-zero flag.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params;
  // Fields not set below, such as the off-mesh connections, must read as zero.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes these in world units, so they come from the settings; the cfg values are in
  // cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds. Using cfg's would make neighbouring
  // tiles overlap instead of meeting at their edges.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  out.tx = tx;
  out.ty = ty;
  // When this fails, out.data stays null, and that is what BuildNavMesh tests.
  return dtCreateNavMeshData(&params, &out.data, &out.size);
}

/// Each tile's triangles: those whose footprint reaches the tile with its border.
std::vector<std::vector<int>> TrianglesByTile(const NavGeometry& g, const rcConfig& cfg, int tw, int th) {
  // Row by row: tile (x, z) is at z * tw + x, the order BuildNavMesh undoes when it numbers the
  // tiles.
  std::vector<std::vector<int>> byTile(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // The clamp keeps positions pushed outside the grid by the border in the first or last tile.
  auto cell = [&](float v, float origin, int n) {
    return std::clamp(static_cast<int>(std::floor((v - origin) / tileWorld)), 0, n - 1);
  };
  const int nt = g.triangleCount();
  for (int i = 0; i < nt; ++i) {
    const int* t = &g.triangles[3 * static_cast<std::size_t>(i)];
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int k = 0; k < 3; ++k) {
      const float* v = &g.vertices[3 * static_cast<std::size_t>(t[k])];
      lo[0] = std::min(lo[0], v[0]);
      hi[0] = std::max(hi[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[1] = std::max(hi[1], v[2]);
    }
    // With 64 m tiles, a 2 m border and an origin of 0, a triangle from x = 60 to 63 is widened to
    // 58 to 65 and goes to tiles 0 and 1. The test uses the bounding box, so a list may hold
    // triangles that miss the tile; rasterizing clips them.
    const int x0 = cell(lo[0] - border, g.bmin[0], tw), x1 = cell(hi[0] + border, g.bmin[0], tw);
    const int z0 = cell(lo[1] - border, g.bmin[2], th), z1 = cell(hi[1] + border, g.bmin[2], th);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        auto& list = byTile[static_cast<std::size_t>(z) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(x)];
        list.insert(list.end(), t, t + 3);
      }
  }
  return byTile;
}

}  // namespace

NavGeometry CollectNavGeometry() {
  NavGeometry g;
  for (Collider* c : FindObjectsOfType<Collider>()) {
    // The mesh is a snapshot, so colliders attached to a rigid body, which may move, are left out
    // along with triggers and disabled ones.
    if (!c->navigationStatic || c->isTrigger() || !c->enabled() || c->attachedRigidbody()) continue;
    if (const auto* box = dynamic_cast<const BoxCollider*>(c)) AddBox(g, *box);
    else if (const auto* mesh = dynamic_cast<const MeshCollider*>(c)) AddMesh(g, *mesh);
  }
  // rcCalcBounds reads the first vertex unconditionally, so it needs at least one.
  if (!g.vertices.empty()) rcCalcBounds(g.vertices.data(), static_cast<int>(g.vertices.size() / 3), g.bmin, g.bmax);
  return g;
}

dtNavMesh* BuildNavMesh(const NavGeometry& g, const NavMeshSettings& s, std::string& error) {
  if (g.triangleCount() == 0) {
    error = "no navigation-static boxes or meshes";
    return nullptr;
  }
  // Agent sizes become whole cell counts: bounded in cells, so that none overflows an int.
  const auto cells = [](float metres, float cell) { return static_cast<double>(metres) / cell; };
  // Written as !(x > 0) rather than x <= 0 so that NaN is rejected too. The last test keeps the 12
  // m edge length within the limit, which means cells of about 1.2 mm or more.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
      !(s.agentMaxClimb >= 0) || !std::isfinite(s.agentMaxSlope) || s.tileSize < 16 || s.tileSize > kMaxTileCells ||
      !(cells(s.agentHeight, s.cellHeight) <= kMaxAgentCells) || !(cells(s.agentMaxClimb, s.cellHeight) <= kMaxAgentCells) ||
      !(cells(s.agentRadius, s.cellSize) <= kMaxAgentCells) || !(cells(12.0f, s.cellSize) <= kMaxAgentCells)) {
    error = fmt::format("settings out of range (cell sizes and agent height must be above 0, agent sizes at most {} "
                        "cells, tile size {} to {} cells)",
                        kMaxAgentCells, 16, kMaxTileCells);
    return nullptr;
  }
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so the agent in cells is no smaller or more
  // able than the real one. The defaults give 2.0 / 0.2 = 10, 0.4 / 0.2 = 2 and 0.5 / 0.5 = 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  // in square metres, whatever the cell size: islands under 2.4 m square are dropped
  const auto cellsOf = [&](float metres) { return static_cast<int>(std::lround((metres / s.cellSize) * (metres / s.cellSize))); };
  // With 0.5 m cells: (2.4 / 0.5)^2 = 23.04, so 23 cells.
  cfg.minRegionArea = cellsOf(2.4f);
  cfg.mergeRegionArea = cellsOf(6.0f);
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // Erosion also eats in from the edge of the field, so the border covers the radius and three
  // spare cells.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.cellSize * 6;
  cfg.detailSampleMaxError = s.cellHeight;

  // Counted in doubles before any int holds them: a box of 10^7 m overflows the cell and tile counts.
  const double spanX = static_cast<double>(g.bmax[0]) - g.bmin[0], spanY = static_cast<double>(g.bmax[1]) - g.bmin[1];
  const double spanZ = static_cast<double>(g.bmax[2]) - g.bmin[2];
  if (!std::isfinite(spanX) || !std::isfinite(spanY) || !std::isfinite(spanZ)) {
    error = "the navigation-static geometry has coordinates that are not finite numbers";
    return nullptr;
  }
  const double tilesX = std::ceil((spanX / cfg.cs + 0.5) / cfg.tileSize), tilesZ = std::ceil((spanZ / cfg.cs + 0.5) / cfg.tileSize);
  if (tilesX * tilesZ > kMaxTiles || spanY / cfg.ch > kMaxHeightCells) {
    error = fmt::format("the navigation-static geometry spans {:.0f} x {:.0f} x {:.0f} m: {:.0f} tiles of {} cells and {:.0f} "
                        "cells high, more than the {} tiles and {} cells a mesh may hold; raise the tile or cell size",
                        spanX, spanY, spanZ, tilesX * tilesZ, cfg.tileSize, spanY / cfg.ch, kMaxTiles, kMaxHeightCells);
    return nullptr;
  }
  int gw = 0, gh = 0;
  rcCalcGridSize(g.bmin, g.bmax, cfg.cs, &gw, &gh);
  // Rounds up, so a partly filled tile counts. A 1000 m span at 0.5 m is 2000 cells, and (2000 +
  // 127) / 128 gives 16 tiles.
  const int tw = (gw + cfg.tileSize - 1) / cfg.tileSize;
  const int th = (gh + cfg.tileSize - 1) / cfg.tileSize;
  const int tileBits = std::min(Log2(NextPow2(tw * th)), 14);
  if ((1 << tileBits) < tw * th) {
    error = fmt::format("the scene needs {} tiles of {} cells; raise the tile or cell size", tw * th, cfg.tileSize);
    return nullptr;
  }
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  // Detour locates tiles from this origin and tile width. They must match the ones BuildTile uses,
  // or lookups land in the wrong tile.
  rcVcopy(params.orig, g.bmin);
  params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  params.tileHeight = params.tileWidth;
  params.maxTiles = 1 << tileBits;
  // Tile and polygon numbers share 22 bits of a 32-bit reference. 256 tiles take 8 bits and leave
  // 14, or 16384 polygons a tile; the full 14 tile bits leave 256.
  params.maxPolys = 1 << (22 - tileBits);
  std::unique_ptr<dtNavMesh, FreeNavMesh> nav(dtAllocNavMesh());
  if (!nav || dtStatusFailed(nav->init(&params))) {
    error = "Detour could not set up the mesh";
    return nullptr;
  }
  // Tiles are independent until they join the mesh: built side by side, joined in order.
  const std::vector<std::vector<int>> byTile = TrianglesByTile(g, cfg, tw, th);
  const int tileCount = tw * th;
#ifdef __EMSCRIPTEN__
  // The browser build has no threads (they would need cross-origin isolation of the page).
  const int workers = 1;
#else
  // hardware_concurrency may return 0, which the clamp raises to 1. With 16 cores and 3 tiles it
  // gives 3 workers.
  const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(4, tileCount));
#endif
  std::vector<TileData> built(static_cast<std::size_t>(tileCount));
  // Sized once and not resized afterwards, since the threads hold references to the elements.
  std::vector<BuildContext> contexts(static_cast<std::size_t>(workers));
  std::atomic<int> nextTile{0};
  auto work = [&](BuildContext& ctx) {
    std::vector<unsigned char> areas;
    // The atomic increment hands out each index once, so no two workers write the same slot. With
    // tw = 16, tile 35 is x = 3, y = 2.
    for (int i = nextTile++; i < tileCount; i = nextTile++)
      BuildTile(ctx, g, s, cfg, i % tw, i / tw, byTile[static_cast<std::size_t>(i)], areas, built[static_cast<std::size_t>(i)]);
  };
  std::vector<std::thread> threads;
  // Starts at 1 because the calling thread does its share with context 0.
  for (int k = 1; k < workers; ++k) threads.emplace_back(work, std::ref(contexts[static_cast<std::size_t>(k)]));
  work(contexts[0]);
  // built and the contexts may be read only after every worker has finished.
  for (std::thread& t : threads) t.join();
  for (const BuildContext& ctx : contexts)
    for (const std::string& e : ctx.errors) Log::Errorf("navigation mesh build: {}", e);

  int tiles = 0;
  for (TileData& tile : built) {
    if (!tile.data) continue;
    // With DT_TILE_FREE_DATA the mesh owns the bytes once addTile succeeds; if it fails they are
    // still ours to free. Adding in index order gives the same result whichever worker finished
    // first.
    if (dtStatusFailed(nav->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) dtFree(tile.data);
    else ++tiles;
  }
  // One tile that fails does not fail the build; only a mesh with no tiles does.
  if (tiles == 0) {
    error = "nothing walkable in the navigation-static geometry";
    return nullptr;
  }
  // Ownership passes to the caller, who must free the mesh with dtFreeNavMesh.
  return nav.release();
}

}  // namespace torvane::engine
