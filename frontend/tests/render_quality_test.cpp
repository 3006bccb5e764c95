#include "frontend/render_quality.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/primitive_meshes.h"

namespace torvane::frontend {
namespace {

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
  for (const Case& c : {Case{12, 640, 1, 32}, Case{640, 12, 32, 1}, Case{500, 500, 32, 32}, Case{2, 2, 1, 1},
                        Case{40, 20, 4, 2}, Case{5000, 1, 32, 1}, Case{-12, 640, 1, 32}}) {
    const int grid = PrimitiveMeshes::PlaneGrid(c.x, c.z);
    const MeshData m = PrimitiveMeshes::Build(engine::MeshPrimitive::Shape::Plane, grid);
    SCOPED_TRACE(testing::Message() << c.x << " x " << c.z);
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

}  // namespace
}  // namespace torvane::frontend
