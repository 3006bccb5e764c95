#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/render_mesh.h"

namespace torvane::frontend {

/// One mesh primitive to draw: where, in which colour, with which part of its texture.
struct MeshInstance {
  glm::mat4 model;
  engine::Vec4 color;
  /// Texture offset (xy) and scale (zw).
  engine::Vec4 uv;
};

/// Instances that share a mesh, a texture and a blending mode: one draw call.
struct MeshBatch {
  engine::MeshPrimitive::Shape shape;
  int texture;  // 0: none
  bool transparent;
  std::vector<MeshInstance> instances;
  /// Detail level of a primitive shape: 0 is the finest, used for what is large on screen.
  int lod = 0;
  /// A model part's geometry (SceneCollector::GeometryLookup) in place of the shape; -1 for none.
  int geometry = -1;
  /// Nearest instance's distance from the eye, for drawing opaque batches front to back.
  float nearest = 0;
  /// Some instance reaches into the shadow map's range; the others are drawn without looking it up.
  bool inShadowRange = true;
};

/// A component's own triangles (terrain), drawn at its object untextured.
struct OwnMesh {
  const engine::RenderMesh* mesh;
  glm::mat4 model;
};

/// A patch of merged props (StaticBatches) at the detail level its distance wants.
struct StaticDraw {
  const engine::RenderMesh* mesh;
  int texture;  // 0: none
  /// Distance from the eye to the nearest point of the patch.
  float nearest;
  bool inShadowRange;
};

/// A dark patch on the ground under a vehicle: a unit quad placed by `model`.
struct BlobShadow {
  glm::mat4 model;
  float strength;
};

struct LineVertex {
  engine::Vec3 position;
  engine::Vec4 color;
};

struct Billboard {
  engine::Vec3 position;
  float size;
  engine::Vec4 color;
};

struct PointLightView {
  engine::Vec3 position;
  engine::Vec3 color;  // times intensity
  float range;
};

/// One camera and its target: the renderer runs a frame's passes in order.
struct RenderPass {
  enum class Kind {
    Shadow,   // depth from the sun into the shadow map, around the eye
    Scene,    // the view from the active camera into the window
    Minimap,  // the roads from above into a corner of the window
  };
  Kind kind = Kind::Scene;
  glm::mat4 view{1}, projection{1};
  engine::Vec3 eye{0, 0, 0};
  /// Where in the window, as fractions of its size from the bottom left (x, y, width, height).
  engine::Vec4 viewport{0, 0, 1, 1};
};

/// Everything one frame draws of the 3D scene, gathered from the world by SceneCollector.
struct SceneView {
  bool hasCamera = false;
  glm::mat4 view{1}, projection{1};
  engine::Vec3 eye{0, 0, 0};
  engine::Vec3 cameraForward{0, 0, 1};
  engine::Camera::ClearFlags clearFlags = engine::Camera::ClearFlags::Skybox;
  engine::Vec3 clearColor{0.19f, 0.30f, 0.47f};
  float fieldOfView = 60;

  engine::Vec3 lightDirection{0, -1, 0};  // the way the light travels
  engine::Vec3 lightColor{0, 0, 0};
  engine::Vec3 ambientSky{0.5f, 0.5f, 0.5f}, ambientGround{0.3f, 0.3f, 0.3f};
  engine::Vec3 fogColor{0.7f, 0.75f, 0.8f};
  float fogDensity = 0;
  std::vector<PointLightView> pointLights;
  /// Light that brightens the whole sky this frame (a lightning flash far above).
  engine::Vec3 skyFlash{0, 0, 0};

  std::vector<MeshBatch> batches;
  std::vector<OwnMesh> ownMeshes;
  /// The merged props in view, front to back; and those that cast into the shadow map.
  std::vector<StaticDraw> statics, staticCasters;
  std::vector<BlobShadow> shadows;
  /// Triangles, three vertices each.
  std::vector<LineVertex> lines;
  std::vector<Billboard> particles;

  /// What the minimap shows of the world: the ground and the roads around the eye, whether or
  /// not the camera sees them.
  std::vector<MeshBatch> mapBatches;
  /// What casts into the shadow map: the opaque meshes near enough to the eye to shadow what it sees.
  std::vector<MeshBatch> casterBatches;
  /// What the minimap marks over the roads: the player, the rivals and where to go.
  std::vector<Billboard> mapMarkers;
  /// In the order they run; the scene pass is always there when there is a camera.
  std::vector<RenderPass> passes;
  /// The shadow map's view and projection (the shadow pass's), for the scene to look shadows up in.
  glm::mat4 shadowViewProj{1};
  bool hasShadowMap = false;

  int meshesSeen = 0;
  int meshesCulled = 0;
};

}  // namespace torvane::frontend
