/*
 * Turns two kinds of component data into triangle meshes: Terrain makes ground from a height grid,
 * RoadStrip makes flat bands from polylines. Awake runs Rebuild, which clears mesh_ first and
 * fills it only when the input passes its checks, so bad input leaves no indices and renderMesh()
 * returns null. Terrain also hands its triangles to a MeshCollider, and HeightAt repeats the same
 * triangle split so that queries agree with them. Changing a field later does not touch the mesh
 * until Rebuild runs again.
 */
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
  // Row length and row count are both `samples`, so 3 samples need exactly 9 heights; At relies on
  // this, as it indexes without a bounds check.
  if (heights.size() != static_cast<std::size_t>(samples) * static_cast<std::size_t>(samples)) return false;
  return std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
}

float Terrain::HeightAt(float x, float z) const {
  if (!Valid()) return 0;
  const float cell = static_cast<float>(samples - 1);
  // Maps the centred range -size/2..size/2 to grid units 0..samples-1. With size.x 100 and 3
  // samples, x = 25 gives (0.25 + 0.5) * 2 = 1.5: cell 1, halfway across.
  const float fx = std::clamp((x / size.x + 0.5f) * cell, 0.0f, cell);
  const float fz = std::clamp((z / size.z + 0.5f) * cell, 0.0f, cell);
  // On the far edge fx equals samples - 1, which has no cell to its right; the min keeps the last
  // cell, with u = 1.
  const int ix = std::min(static_cast<int>(fx), samples - 2), iz = std::min(static_cast<int>(fz), samples - 2);
  const float u = fx - static_cast<float>(ix), v = fz - static_cast<float>(iz);
  const float h00 = At(ix, iz), h10 = At(ix + 1, iz), h01 = At(ix, iz + 1), h11 = At(ix + 1, iz + 1);
  // Each cell is two triangles split along its (0,0)-(1,1) diagonal, as Build makes them.
  if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
  // The triangle on the v side of the diagonal; both formulas give the same height where u equals
  // v, so the ground has no step there.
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
  // Row by row with x fastest, the order At reads and the index arithmetic below expects.
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix)
      vertices.emplace_back(-size.x / 2 + dx * static_cast<float>(ix), At(ix, iz), -size.z / 2 + dz * static_cast<float>(iz));
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>((n - 1) * (n - 1) * 6));
  for (int iz = 0; iz + 1 < n; ++iz)
    for (int ix = 0; ix + 1 < n; ++ix) {
      // The cell's corners: a at (0,0), b one step along x, c one step along z, d opposite a. With
      // n = 3, ix = 1, iz = 0 they are 1, 2, 4, 5, giving triangles 1,5,2 and 1,4,5.
      const int a = iz * n + ix, b = a + 1, c = a + n, d = c + 1;
      // counter-clockwise seen from above (+y)
      triangles.insert(triangles.end(), {a, d, b, a, c, d});
    }
  // A copy, because the collider takes `vertices` itself at the end.
  mesh_.positions = vertices;
  mesh_.normals.reserve(vertices.size());
  mesh_.uvs.reserve(vertices.size());
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      // The slope is taken between the neighbours on both sides; at a border the missing one is
      // replaced by the sample itself. sx and sz shrink to match: with dx = 50 an inner sample
      // divides by 100, a border sample by 50. At least 2 samples per side keep them above zero.
      const float hl = At(std::max(ix - 1, 0), iz), hr = At(std::min(ix + 1, n - 1), iz);
      const float hd = At(ix, std::max(iz - 1, 0)), hu = At(ix, std::min(iz + 1, n - 1));
      const float sx = static_cast<float>(std::min(ix + 1, n - 1) - std::max(ix - 1, 0)) * dx;
      const float sz = static_cast<float>(std::min(iz + 1, n - 1) - std::max(iz - 1, 0)) * dz;
      // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz); the fixed 1 means its length is
      // never zero.
      mesh_.normals.push_back(glm::normalize(Vec3(-(hr - hl) / sx, 1, -(hu - hd) / sz)));
      mesh_.uvs.emplace_back(static_cast<float>(ix) / cell * uvScale, static_cast<float>(iz) / cell * uvScale);
    }
  mesh_.indices.assign(triangles.begin(), triangles.end());
  // Unique across terrains, so that a front end never mistakes a new terrain for an old one.
  static std::uint64_t builds = 0;
  mesh_.revision = ++builds;

  // A collider already on the object is reused, so repeated rebuilds do not pile up colliders.
  MeshCollider* collider = GetComponent<MeshCollider>();
  if (!collider) collider = gameObject()->AddComponent<MeshCollider>();
  collider->SetMesh(std::move(vertices), std::move(triangles));
}

// mesh_ is not registered, since Rebuild derives it from these fields.
void Terrain::Register(TypeBuilder<Terrain>& t) {
  t.Field("size", &Terrain::size)
      .Field("samples", &Terrain::samples)
      .Field("heights", &Terrain::heights)
      .Field("color", &Terrain::color)
      .Field("uvScale", &Terrain::uvScale)
      .Field("navigationMin", &Terrain::navigationMin)
      .Field("navigationMax", &Terrain::navigationMax);
}

void RoadStrip::Awake() { Rebuild(); }

void RoadStrip::OnEnable() { RenderLists::Enable<RenderMeshSource>(*this, *this); }

void RoadStrip::OnDisable() { RenderLists::Disable<RenderMeshSource>(*this, *this); }

namespace {

/// A point of a band's centre line with the unit vector to its right on the ground.
struct BandPoint {
  Vec3 at;
  Vec3 right;
};

// Ignores the climb, so bands stay level across: (3, y, 4) gives (0.8, 0, -0.6). Coinciding points
// or a vertical step have no ground direction and get +x instead of a division by zero.
Vec3 RightOf(Vec3 along) {
  const float l = std::hypot(along.x, along.z);
  return l > 1e-6f ? Vec3(along.z / l, 0, -along.x / l) : Vec3(1, 0, 0);
}

}  // namespace

void RoadStrip::Rebuild() {
  mesh_ = RenderMesh{};
  mesh_.color = color;
  mesh_.onMap = true;
  // An empty `widths` must stop here, because the lookup below uses widths.size() - 1.
  if (widths.empty() || std::any_of(points.begin(), points.end(), [](Vec3 p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
      })) {
    Log::Errorf("RoadStrip on {}: needs finite points and at least one width; it draws nothing",
                gameObject()->Path());
    return;
  }
  // Adds four vertices of its own per piece, in the order left a, right a, left b, right b; the u
  // coordinate runs from 0 on the left to 1 on the right.
  auto quad = [&](const BandPoint& a, const BandPoint& b, float half) {
    const auto base = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const BandPoint* p : {&a, &b}) {
      mesh_.positions.push_back(p->at - p->right * half);
      mesh_.positions.push_back(p->at + p->right * half);
      mesh_.normals.insert(mesh_.normals.end(), 2, Vec3(0, 1, 0));
      mesh_.uvs.emplace_back(0, 0);
      mesh_.uvs.emplace_back(1, 0);
    }
    // counter-clockwise seen from above (+y): left a, left b, right b / left a, right b, right a
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 2, base + 3, base, base + 3, base + 1});
  };
  // Points before the first start form a polyline too: starts {4} with 10 points becomes {0, 4},
  // giving points 0-3 and 4-9. The inserted polyline then takes widths[0].
  std::vector<int> first = starts;
  if (first.empty() || first.front() != 0) first.insert(first.begin(), 0);
  for (std::size_t line = 0; line < first.size(); ++line) {
    const auto begin = static_cast<std::size_t>(std::max(first[line], 0));
    const std::size_t end = line + 1 < first.size() ? static_cast<std::size_t>(std::max(first[line + 1], 0)) : points.size();
    // Skips polylines with fewer than two points, starts that run backwards and any polyline whose
    // end lies past the points; such a one is dropped whole, not shortened.
    if (end > points.size() || begin + 1 >= end) continue;
    const float half = widths[std::min(line, widths.size() - 1)] / 2;
    std::vector<BandPoint> band;
    // Ground distance from the polyline's start to each point, index for index with `band`.
    std::vector<float> walked{0};
    for (std::size_t i = begin; i < end; ++i) {
      // An inner point takes its direction from the neighbours on both sides, so the two pieces
      // meeting at a bend share one edge; an end point uses its single neighbour.
      const Vec3 prev = points[i > begin ? i - 1 : i], next = points[i + 1 < end ? i + 1 : i];
      band.push_back({points[i], RightOf(next - prev)});
      if (i > begin) walked.push_back(walked.back() + std::hypot(points[i].x - points[i - 1].x, points[i].z - points[i - 1].z));
    }
    if (dash <= 0) {
      for (std::size_t i = 0; i + 1 < band.size(); ++i) quad(band[i], band[i + 1], half);
      continue;
    }
    // A dash is one straight piece between its two ends on the line.
    auto at = [&](float s) {
      // Finds the segment holding distance s. With walked {0, 10, 25}, s = 10 gives k = 2, segment
      // 1, t = 0; s = 25 gives k = 3, clamped to segment 1 with t = 1.
      const auto k = static_cast<std::size_t>(std::upper_bound(walked.begin(), walked.end(), s) - walked.begin());
      const std::size_t i = std::clamp<std::size_t>(k, 1, band.size() - 1) - 1;
      // Repeated points make a segment of no length, which must not be divided by.
      const float span = walked[i + 1] - walked[i];
      const float t = span > 0 ? std::clamp((s - walked[i]) / span, 0.0f, 1.0f) : 0.0f;
      return BandPoint{band[i].at + (band[i + 1].at - band[i].at) * t, RightOf(band[i + 1].at - band[i].at)};
    };
    // A negative gap counts as none, and dash is above 0 here, so the loop below always advances.
    const float period = dash + std::max(gap, 0.0f);
    // Only whole dashes are drawn: on a length of 10 with dash 3 and gap 2 they cover 0-3 and 5-8,
    // and the rest stays bare.
    for (float s = 0; s + dash <= walked.back(); s += period) quad(at(s), at(s + dash), half);
  }
  static std::uint64_t builds = 0;
  mesh_.revision = ++builds;
}

void RoadStrip::Register(TypeBuilder<RoadStrip>& t) {
  t.Field("points", &RoadStrip::points)
      .Field("starts", &RoadStrip::starts)
      .Field("widths", &RoadStrip::widths)
      .Field("dash", &RoadStrip::dash)
      .Field("gap", &RoadStrip::gap)
      .Field("color", &RoadStrip::color);
}

}  // namespace torvane::engine
