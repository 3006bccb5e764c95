/*
 * Builds the triangle lists of the unit primitives. Build brings the detail level into range and
 * picks a shape: flat faces come from AddQuad, round sides from Revolve turning a profile of
 * rings, flat ends from Disc. These helpers append to the MeshData they are given and number their
 * indices from its present vertex count, so several can fill one mesh. For planes the level is a
 * pair of grid steps, packed by PlaneGrid and unpacked by Build.
 */
#include "frontend/primitive_meshes.h"

#include <cmath>
#include <numbers>

namespace torvane::frontend {

using engine::Vec2;
using engine::Vec3;
using Shape = engine::MeshPrimitive::Shape;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The winding follows u x v alone and the normal is stored as given, so the two must agree. Each
// quad has four vertices of its own, since a box corner needs a different normal on each of its
// faces.
void AddQuad(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + u, normal, {1, 0}});
  m.vertices.push_back({origin + u + v, normal, {1, 1}});
  m.vertices.push_back({origin + v, normal, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  // origin, u, v chosen so that u x v points outward
  AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  AddQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  AddQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
  AddQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
  AddQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  return m;
}

// Divided into a grid: lighting and fog are worked out per vertex, and ground planes are large.
MeshData Plane(int cellsX, int cellsZ) {
  MeshData m;
  for (int z = 0; z <= cellsZ; ++z)
    for (int x = 0; x <= cellsX; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cellsX), v = static_cast<float>(z) / static_cast<float>(cellsZ);
      // v grows towards -z, which makes the triangles below face up.
      m.vertices.push_back({{u - 0.5f, 0, 0.5f - v}, {0, 1, 0}, {u, v}});
    }
  const auto row = static_cast<std::uint32_t>(cellsX + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cellsZ); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cellsX); ++x) {
      const std::uint32_t a = z * row + x, b = a + row;
      m.indices.insert(m.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  return m;
}

// Finds the smallest power of two whose cells are at most 16 long, stopping at step 5. A size of
// 100 passes 16, 32 and 64 and stops at 128: step 3, 8 cells of 12.5. Above 512 the count stays at
// 32.
int PlaneStep(float size) {
  constexpr float kCell = 16;
  int step = 0;
  while (step + 1 < PrimitiveMeshes::kPlaneSteps && static_cast<float>(1 << step) * kCell < size) ++step;
  return step;
}

/// A surface of revolution about y from a profile of (radius, height, normal) rings.
struct Ring {
  float radius, y;
  Vec2 normal;  // (outward, up)
  float v;
};

// Rings must run from bottom to top, or the triangles face inward. Each ring repeats its first
// point at the end, because the seam needs both u = 0 and u = 1.
void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (const Ring& r : rings) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{r.radius * c, r.y, r.radius * sn},
                            glm::normalize(Vec3(r.normal.x * c, r.normal.y, r.normal.x * sn)),
                            {static_cast<float>(s) / static_cast<float>(segments), r.v}});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = base + i * stride + s, b = a + stride;
      m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

void Disc(MeshData& m, float y, float up, int segments) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, up, 0}, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)},
                          {0, up, 0},
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t a = centre + 1 + s;
    // The rim runs from +x towards +z, which is clockwise seen from above, so the upward disc
    // swaps its last two corners.
    if (up > 0) m.indices.insert(m.indices.end(), {centre, a + 1, a});
    else m.indices.insert(m.indices.end(), {centre, a, a + 1});
  }
}

// Rings and segments of the round shapes at each detail level: far away, a few dozen triangles
// look the same as hundreds.
constexpr int kStacks[] = {12, 8, 6};
constexpr int kSegments[] = {20, 12, 8};

MeshData Sphere(float halfStretch, int lod) {
  // halfStretch > 0 splits the sphere at its equator and moves the halves apart (a capsule).
  MeshData m;
  const int stacks = kStacks[lod], segments = kSegments[lod];
  // A capsule keeps the full width and flattens its caps so that it still fits the unit cube.
  const float r = 0.5f, ry = halfStretch > 0 ? 0.5f - halfStretch : 0.5f;
  std::vector<Ring> rings;
  for (int i = 0; i <= stacks; ++i) {
    const float phi = kPi * static_cast<float>(i) / static_cast<float>(stacks);  // 0 at the bottom pole
    float y = -ry * std::cos(phi);
    // With halfStretch 0.25 the caps are 0.25 high: the bottom pole lands at -0.25 - 0.25 = -0.5
    // and the equator ring at -0.25. The ring added after it at +0.25 lets Revolve fill the
    // straight side between. This needs even stack counts, so that a ring falls on the equator.
    if (halfStretch > 0) y += i <= stacks / 2 ? -halfStretch : halfStretch;
    const float v = static_cast<float>(i) / static_cast<float>(stacks);
    rings.push_back({r * std::sin(phi), y, {std::sin(phi), -std::cos(phi)}, v});
    if (halfStretch > 0 && i == stacks / 2) rings.push_back({r, y + 2 * halfStretch, {1, 0}, v});
  }
  Revolve(m, rings, segments);
  return m;
}

MeshData Cylinder(int lod) {
  MeshData m;
  const int segments = kSegments[lod];
  Revolve(m, {{0.5f, -0.5f, {1, 0}, 0}, {0.5f, 0.5f, {1, 0}, 1}}, segments);
  // The ends do not share the side's rim vertices, as their normals differ.
  Disc(m, 0.5f, 1, segments);
  Disc(m, -0.5f, -1, segments);
  return m;
}

}  // namespace

// The step for x counts in sixes: 10 by 100 gives 0 * 6 + 3 = 3, which Build takes apart into 1
// and 8 cells. A negative size counts by its length.
int PrimitiveMeshes::PlaneGrid(float sizeX, float sizeZ) {
  return PlaneStep(std::abs(sizeX)) * kPlaneSteps + PlaneStep(std::abs(sizeZ));
}

MeshData PrimitiveMeshes::Build(Shape shape, int lod) {
  if (shape == Shape::Plane) {
    const int grid = lod < 0 ? 0 : (lod >= kPlaneGrids ? kPlaneGrids - 1 : lod);
    return Plane(1 << (grid / kPlaneSteps), 1 << (grid % kPlaneSteps));
  }
  lod = lod < 0 ? 0 : (lod >= kLodCount ? kLodCount - 1 : lod);
  switch (shape) {
    case Shape::Box: return Box();
    case Shape::Sphere: return Sphere(0, lod);
    case Shape::Cylinder: return Cylinder(lod);
    case Shape::Capsule: return Sphere(0.25f, lod);
    case Shape::Plane: break;
  }
  // Reached only by a value outside the enumeration, as planes return above.
  return Box();
}

MeshData PrimitiveMeshes::Quad() {
  MeshData m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  return m;
}

}  // namespace torvane::frontend
