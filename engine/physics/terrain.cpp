#include "engine/physics/terrain.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/render_lists.h"
#include "engine/scene/game_object.h"

namespace torvane::engine {

namespace {
// More would be a scene file of millions of numbers; the loader's limits refuse those anyway.
constexpr int kMaxSamples = 1025;
}  // namespace

bool Terrain::Valid() const {
  if (samples < 2 || samples > kMaxSamples || size.x <= 0 || size.z <= 0) return false;
  if (heights.size() != static_cast<std::size_t>(samples) * static_cast<std::size_t>(samples)) return false;
  return std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
}

float Terrain::HeightAt(float x, float z) const {
  if (!Valid()) return 0;
  const float cell = static_cast<float>(samples - 1);
  const float fx = std::clamp((x / size.x + 0.5f) * cell, 0.0f, cell);
  const float fz = std::clamp((z / size.z + 0.5f) * cell, 0.0f, cell);
  const int ix = std::min(static_cast<int>(fx), samples - 2), iz = std::min(static_cast<int>(fz), samples - 2);
  const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
  const float h00 = At(ix, iz), h10 = At(ix + 1, iz), h01 = At(ix, iz + 1), h11 = At(ix + 1, iz + 1);
  // Each cell is two triangles split along its (0,0)-(1,1) diagonal, as Build makes them.
  if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
  return h00 + (h11 - h01) * u + (h01 - h00) * v;
}

void Terrain::Awake() { Rebuild(); }

void Terrain::OnEnable() { RenderLists::Enable<RenderMeshSource>(*this, *this); }

void Terrain::OnDisable() { RenderLists::Disable<RenderMeshSource>(*this, *this); }

void Terrain::Rebuild() {
  mesh_ = RenderMesh{};
  mesh_.color = color;
  if (!Valid()) {
    Log::Errorf("Terrain on {}: needs {} x {} finite heights over a positive size (has {}); it stays flat and empty",
                gameObject()->Path(), samples, samples, heights.size());
    return;
  }
  const int n = samples;
  const float cell = static_cast<float>(n - 1);
  const float dx = size.x / cell, dz = size.z / cell;
  std::vector<Vec3> vertices;
  vertices.reserve(static_cast<std::size_t>(n * n));
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix)
      vertices.emplace_back(-size.x / 2 + dx * static_cast<float>(ix), At(ix, iz), -size.z / 2 + dz * static_cast<float>(iz));
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>((n - 1) * (n - 1) * 6));
  for (int iz = 0; iz + 1 < n; ++iz)
    for (int ix = 0; ix + 1 < n; ++ix) {
      const int a = iz * n + ix, b = a + 1, c = a + n, d = c + 1;
      // counter-clockwise seen from above (+y)
      triangles.insert(triangles.end(), {a, d, b, a, c, d});
    }
  mesh_.positions = vertices;
  mesh_.normals.reserve(vertices.size());
  mesh_.uvs.reserve(vertices.size());
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const float hl = At(std::max(ix - 1, 0), iz), hr = At(std::min(ix + 1, n - 1), iz);
      const float hd = At(ix, std::max(iz - 1, 0)), hu = At(ix, std::min(iz + 1, n - 1));
      const float sx = static_cast<float>(std::min(ix + 1, n - 1) - std::max(ix - 1, 0)) * dx;
      const float sz = static_cast<float>(std::min(iz + 1, n - 1) - std::max(iz - 1, 0)) * dz;
      mesh_.normals.push_back(glm::normalize(Vec3(-(hr - hl) / sx, 1, -(hu - hd) / sz)));
      mesh_.uvs.emplace_back(static_cast<float>(ix) / cell * uvScale, static_cast<float>(iz) / cell * uvScale);
    }
  mesh_.indices.assign(triangles.begin(), triangles.end());
  // Unique across terrains, so that a front end never mistakes a new terrain for an old one.
  static std::uint64_t builds = 0;
  mesh_.revision = ++builds;

  MeshCollider* collider = GetComponent<MeshCollider>();
  if (!collider) collider = gameObject()->AddComponent<MeshCollider>();
  collider->SetMesh(std::move(vertices), std::move(triangles));
}

void Terrain::Register(TypeBuilder<Terrain>& t) {
  t.Field("size", &Terrain::size)
      .Field("samples", &Terrain::samples)
      .Field("heights", &Terrain::heights)
      .Field("color", &Terrain::color)
      .Field("uvScale", &Terrain::uvScale)
      .Field("navigationMin", &Terrain::navigationMin)
      .Field("navigationMax", &Terrain::navigationMax);
}

}  // namespace torvane::engine
