#pragma once
#include <array>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "frontend/gl_program.h"
#include "frontend/primitive_meshes.h"
#include "frontend/render_quality.h"
#include "frontend/scene_collector.h"
#include "frontend/scene_view.h"
#include "frontend/texture_library.h"

namespace torvane::frontend {

/// Draws a SceneView with OpenGL 3.3 by running its passes: the sun's shadow map, the scene (the
/// sky, the meshes as instanced batches front to back lit by the sun, the ambient and up to eight
/// point lights, with fog and shadows; then the blob shadows, see-through meshes, lines and
/// particles) and the minimap. Needs a current GL context for its whole life.
class SceneRenderer {
 public:
  explicit SceneRenderer(const std::filesystem::path& textureFolder);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// False when the shaders could not be built (the log says why).
  bool ok() const { return ok_; }
  TextureLibrary& textures() { return textures_; }
  void SetQuality(const RenderQuality& q) { quality_ = q; }
  /// Whether the OpenGL renderer rasterises on the CPU (RenderQuality::For lowers a level's pixels then).
  bool software() const { return software_; }
  const RenderQuality& quality() const { return quality_; }

  /// Draws into the current framebuffer's viewport of `width` x `height` pixels.
  void Draw(const SceneView& view, int width, int height);
  /// Draw calls and triangles issued by the last Draw.
  int drawCalls() const { return drawCalls_; }
  long long triangles() const { return triangles_; }

  /// A run of a mesh's index buffer holding one square chunk of its triangles, with the chunk's
  /// bounds in the mesh's frame: a frame draws only the chunks in view.
  struct MeshChunk {
    int first = 0, count = 0;
    engine::Vec3 min{0}, max{0};
  };
  /// The mesh's triangles grouped by chunk of ground (OwnGpuMesh::Chunk), in the order uploaded.
  static engine::RenderMesh Chunked(const engine::RenderMesh& mesh, std::vector<MeshChunk>& chunks);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, cbo = 0;  // cbo: per-vertex colours, when the mesh has them
    int indexCount = 0;
  };
  static void Drop(GpuMesh& m);
  /// Uploads a RenderMesh as it is (positions, normals, uvs and any per-vertex colours).
  GpuMesh UploadRenderMesh(const engine::RenderMesh& mesh);
  /// The uploaded copy of a merged patch; kept a while after it goes out of view.
  const GpuMesh& StaticOnGpu(const engine::RenderMesh& mesh);
  void DropStaleStatics();
  /// Merged props: shaded, or depth only for the shadow map.
  void DrawStatics(const SceneView& view, const std::vector<StaticDraw>& list, const glm::mat4& viewProj, engine::Vec3 eye,
                   bool shadows, float fogDensity, bool depthOnly);
  /// The mesh program's uniform locations, looked up once when it is built.
  struct MeshProgram {
    GlProgram program;
    int viewProj = -1, lightDir = -1, lightColor = -1, ambSky = -1, ambGround = -1, pointCount = -1, pointPos = -1,
        pointColor = -1, fogColor = -1, fogDensity = -1, eye = -1, tex = -1, shadow = -1, shadowViewProj = -1;
    bool Build(const char* name, bool textured, bool shadowed);
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
  };
  GpuMesh Upload(const MeshData& data, bool instanced);
  const GpuMesh& MeshOf(const MeshBatch& b);
  void UploadInstances(const SceneView& view);
  void ShadowPass(const SceneView& view, const RenderPass& pass);
  void ScenePass(const SceneView& view, const RenderPass& pass, int width, int height);
  void MinimapPass(const SceneView& view, const RenderPass& pass, int width, int height);
  void DrawSky(const SceneView& view, const glm::mat4& viewProj);
  /// Which batches DrawBatches takes: the ground planes go last, under what stands on them.
  enum class Ground { Include, Exclude, Only };
  void DrawBatches(const SceneView& view, const std::vector<MeshBatch>& batches, const std::vector<std::size_t>& offsets,
                   const glm::mat4& viewProj, engine::Vec3 eye, bool transparent, bool shadows, float fogDensity,
                   Ground ground = Ground::Include);
  /// The point lights nearest the eye, as the mesh programs take them.
  struct NearLights {
    static constexpr int kMax = 8;
    int count = 0;
    engine::Vec4 pos[kMax];
    engine::Vec3 col[kMax];
  };
  static NearLights NearestLights(const SceneView& view);
  void UseMeshProgram(const MeshProgram& prog, const SceneView& view, const glm::mat4& viewProj, engine::Vec3 eye,
                      float fogDensity, const NearLights& lights);
  /// The uploaded copy of a component's own mesh, uploaded again when its revision changes.
  const GpuMesh& OwnMeshOnGpu(const engine::RenderMesh& mesh);
  void DropUnusedOwnMeshes(const SceneView& view);
  /// The view's own meshes (terrain), opaque and seen from both sides.
  void DrawOwnMeshes(const SceneView& view, const glm::mat4& viewProj, engine::Vec3 eye, bool shadows, float fogDensity,
                     bool mapOnly = false);
  void DrawShadows(const SceneView& view);
  void DrawLines(const SceneView& view);
  void DrawParticles(const SceneView& view);
  void DrawBillboards(const std::vector<Billboard>& items, const glm::mat4& viewProj, const glm::mat4& camera,
                      engine::Vec3 fogColor, float fogDensity, engine::Vec3 eye);
  void Count(const GpuMesh& mesh, long long instances);
  bool EnsureTarget(Target& t, int width, int height, bool color);

  bool ok_ = false;
  bool software_ = false;
  TextureLibrary textures_;
  RenderQuality quality_;
  // By texture (plain, textured) and shadow map (without, with).
  std::array<MeshProgram, 4> meshPrograms_;
  GlProgram depthProgram_, skyProgram_, shadowProgram_, lineProgram_, particleProgram_, upscaleProgram_;
  int depthViewProj_ = -1;
  std::array<std::array<GpuMesh, SceneCollector::kLodCount>, PrimitiveMeshes::kShapeCount> meshes_{};
  // Planes by their grid (PrimitiveMeshes::PlaneGrid), uploaded when first drawn.
  std::array<GpuMesh, PrimitiveMeshes::kPlaneGrids> planeMeshes_{};
  GpuMesh quad_{}, billboard_{};
  // Model geometry by its number (engine::Models), uploaded when first drawn.
  std::vector<GpuMesh> modelMeshes_;
  unsigned instanceVbo_ = 0, lineVao_ = 0, lineVbo_ = 0, particleVbo_ = 0, skyVao_ = 0, sampler_ = 0;
  Target shadowMap_, scaled_;
  std::vector<std::size_t> instanceOffsets_, mapOffsets_, casterOffsets_;
  // Where the own meshes' instances (one each, in view order) start in the instance buffer.
  std::size_t ownOffset_ = 0;
  struct OwnGpuMesh {
    std::uint64_t revision = 0;
    GpuMesh mesh;
    /// How many times the ground texture repeats over one unit of the mesh's uvs (a tile of kGroundTile metres).
    float tiles = 1;
    std::vector<MeshChunk> chunks;
  };
  std::unordered_map<const engine::RenderMesh*, OwnGpuMesh> ownMeshes_;
  struct StaticGpuMesh {
    std::uint64_t revision = 0;
    GpuMesh mesh;
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<const engine::RenderMesh*, StaticGpuMesh> staticMeshes_;
  // Where the merged patches' one instance (no transform, white) lies in the instance buffer.
  std::size_t identityOffset_ = 0;
  std::uint64_t frame_ = 0;
  int groundTexture_ = 0;
  int drawCalls_ = 0;
  long long triangles_ = 0;
};

}  // namespace torvane::frontend
