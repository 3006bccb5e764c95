/*
 * Checks the choices that decide how much is drawn, without opening a window: settings for
 * software renderers, the division of planes and the cutting of ground into chunks. The functions
 * under test are called without an object and return plain values, so the tests share no state.
 * The mesh tests check that dividing or reordering leaves the shape as it was.
 */
#include "frontend/render_quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "frontend/primitive_meshes.h"
#include "frontend/scene_renderer.h"

namespace torvane::frontend {
namespace {

// An empty name counts as hardware, so a renderer that gives no name keeps the full settings.
TEST(RenderQualityTest, ARendererThatRasterisesOnTheCpuIsToldApartByItsName) {
  struct Case {
    const char* name;
    bool software;
  };
  for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                        Case{"Google SwiftShader", true}, Case{"Software Rasterizer", true},
                        Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"AMD Radeon RX 6600 (radeonsi)", false},
                        Case{"", false}})
    EXPECT_EQ(RenderQuality::IsSoftwareRenderer(c.name), c.software) << c.name;
}

TEST(RenderQualityTest, OnASoftwareRendererEachLevelDrawsFewerPixelsAndHighStillDrawsTheWholeWindow) {
  using L = RenderQuality::Level;
  // High is left out because its scale stays 1 on a software renderer too, so the strict
  // comparison would not suit it.
  for (L level : {L::Low, L::Medium}) {
    EXPECT_LT(RenderQuality::For(level, true).resolutionScale, RenderQuality::For(level, false).resolutionScale);
    EXPECT_LE(RenderQuality::For(level, true).shadowMapSize, RenderQuality::For(level, false).shadowMapSize);
  }
  EXPECT_FLOAT_EQ(RenderQuality::For(L::High, true).resolutionScale, 1) << "a player who wants it sharp gets it";
  EXPECT_GT(RenderQuality::For(L::Medium, true).shadowMapSize, 0) << "the default level keeps its shadows";
  EXPECT_LT(RenderQuality::For(L::Low, true).resolutionScale, RenderQuality::For(L::Medium, true).resolutionScale);
}

TEST(PlaneGridTest, APlaneIsDividedAlongItsLengthAndNotAcrossANarrowSide) {
  struct Case {
    float x, z;
    int cellsX, cellsZ;
  };
  // The counts fit one cell per 10 units of side, kept between 1 and 32: 40 x 20 gives 4 x 2,
  // while 640 stops at 32. A negative side counts by its magnitude.
  for (const Case& c : {Case{12, 640, 1, 32}, Case{640, 12, 32, 1}, Case{500, 500, 32, 32}, Case{2, 2, 1, 1},
                        Case{40, 20, 4, 2}, Case{5000, 1, 32, 1}, Case{-12, 640, 1, 32}}) {
    // One int carries the counts for both directions from PlaneGrid to Build.
    const int grid = PrimitiveMeshes::PlaneGrid(c.x, c.z);
    const MeshData m = PrimitiveMeshes::Build(engine::MeshPrimitive::Shape::Plane, grid);
    SCOPED_TRACE(testing::Message() << c.x << " x " << c.z);
    // A cell is two triangles, or 6 indices, and neighbours share corners: 4 x 2 cells make 48
    // indices but only 5 * 3 = 15 vertices.
    EXPECT_EQ(m.indices.size(), static_cast<std::size_t>(6 * c.cellsX * c.cellsZ));
    EXPECT_EQ(m.vertices.size(), static_cast<std::size_t>((c.cellsX + 1) * (c.cellsZ + 1)));
    // Still the unit square at y = 0, whatever the grid.
    float lo = 1, hi = -1;
    for (const MeshVertex& v : m.vertices) {
      EXPECT_EQ(v.position.y, 0);
      lo = std::min({lo, v.position.x, v.position.z});
      hi = std::max({hi, v.position.x, v.position.z});
    }
    EXPECT_FLOAT_EQ(lo, -0.5f);
    EXPECT_FLOAT_EQ(hi, 0.5f);
    for (std::uint32_t i : m.indices) EXPECT_LT(i, m.vertices.size());
  }
}

TEST(GroundChunksTest, EveryTriangleLandsInExactlyOneChunkThatHoldsIt) {
  // A 9 x 5 sample grid of hills, 160 m by 80 m, off the origin.
  engine::RenderMesh mesh;
  constexpr int nx = 9, nz = 5;
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x)
      mesh.positions.push_back({300.0f + 20.0f * x, std::sin(static_cast<float>(x * z)) * 4, -40.0f + 20.0f * z});
  for (int z = 0; z + 1 < nz; ++z)
    for (int x = 0; x + 1 < nx; ++x) {
      // The corners are a and b in one row, c and d in the next. Both triangles use the diagonal
      // from a to d.
      const std::uint32_t a = z * nx + x, b = a + 1, c = a + nx, d = c + 1;
      mesh.indices.insert(mesh.indices.end(), {a, d, b, a, c, d});
    }
  std::vector<SceneRenderer::MeshChunk> chunks;
  const engine::RenderMesh out = SceneRenderer::Chunked(mesh, chunks);
  ASSERT_EQ(out.indices.size(), mesh.indices.size());
  EXPECT_GT(chunks.size(), 1u);
  // Chunking may reorder triangles, so they are compared as multisets, which also catch a lost or
  // doubled one. The three indices keep their order, so a flipped or renumbered triangle would not
  // match.
  std::multiset<std::array<std::uint32_t, 3>> before, after;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    before.insert({mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]});
    after.insert({out.indices[t], out.indices[t + 1], out.indices[t + 2]});
  }
  EXPECT_EQ(before, after) << "the same triangles, wound the same way";
  // Holds where the last chunk ended, counted in indices and not triangles. Starting at 0 and
  // finishing at the index count, it proves that there is no gap or overlap.
  int next = 0;
  for (const auto& c : chunks) {
    EXPECT_EQ(c.first, next) << "the chunks run back to back";
    next = c.first + c.count;
    for (int i = c.first; i < c.first + c.count; ++i) {
      const engine::Vec3 p = out.positions[out.indices[static_cast<std::size_t>(i)]];
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, c.min)) && glm::all(glm::lessThanEqual(p, c.max)));
    }
  }
  EXPECT_EQ(next, static_cast<int>(out.indices.size()));
}

}  // namespace
}  // namespace torvane::frontend
