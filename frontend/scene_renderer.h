#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <memory>

#include "frontend/gl_program.h"
#include "frontend/primitive_meshes.h"
#include "frontend/scene_view.h"
#include "frontend/texture_library.h"

namespace torvane::frontend {

/// Draws a SceneView with OpenGL 3.3: the sky, the mesh primitives as instanced batches lit by
/// the sun, the ambient and up to eight point lights, with fog; then the blob shadows, the lines
/// and the particles. Needs a current GL context for its whole life.
class SceneRenderer {
 public:
  explicit SceneRenderer(const std::filesystem::path& textureFolder);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// False when the shaders could not be built (the log says why).
  bool ok() const { return ok_; }
  TextureLibrary& textures() { return textures_; }

  /// Draws into the current framebuffer's viewport of `width` x `height` pixels.
  void Draw(const SceneView& view, int width, int height);
  /// Draw calls issued by the last Draw.
  int drawCalls() const { return drawCalls_; }

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  GpuMesh Upload(const MeshData& data, bool instanced);
  /// The uploaded copy of a component's own mesh, uploaded again when its revision changes.
  const GpuMesh& OwnMeshOnGpu(const engine::RenderMesh& mesh);
  void DropUnusedOwnMeshes(const SceneView& view);
  void DrawSky(const SceneView& view);
  void DrawBatches(const SceneView& view, bool transparent);
  void DrawShadows(const SceneView& view);
  void DrawLines(const SceneView& view);
  void DrawParticles(const SceneView& view);
  void SetFog(const GlProgram& p, const SceneView& view);

  bool ok_ = false;
  TextureLibrary textures_;
  GlProgram meshProgram_, skyProgram_, shadowProgram_, lineProgram_, particleProgram_;
  std::array<GpuMesh, PrimitiveMeshes::kShapeCount> meshes_{};
  GpuMesh quad_{}, billboard_{};
  struct OwnGpuMesh {
    std::uint64_t revision = 0;
    GpuMesh mesh;
  };
  std::unordered_map<const engine::RenderMesh*, OwnGpuMesh> ownMeshes_;
  unsigned instanceVbo_ = 0, lineVao_ = 0, lineVbo_ = 0, particleVbo_ = 0, skyVao_ = 0, grainTexture_ = 0;
  int drawCalls_ = 0;
};

}  // namespace torvane::frontend
