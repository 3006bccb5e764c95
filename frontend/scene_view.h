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

/// Instances that share a shape, a texture and a blending mode: one draw call.
struct MeshBatch {
  engine::MeshPrimitive::Shape shape;
  int texture;  // 0: none
  bool transparent;
  std::vector<MeshInstance> instances;
};

/// A component's own triangles (terrain), drawn at its object untextured.
struct OwnMesh {
  const engine::RenderMesh* mesh;
  glm::mat4 model;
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

  std::vector<MeshBatch> batches;
  std::vector<OwnMesh> ownMeshes;
  std::vector<BlobShadow> shadows;
  /// Triangles, three vertices each.
  std::vector<LineVertex> lines;
  std::vector<Billboard> particles;

  int meshesSeen = 0;
  int meshesCulled = 0;
};

}  // namespace torvane::frontend
