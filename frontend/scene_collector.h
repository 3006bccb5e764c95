#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/world.h"
#include "frontend/primitive_meshes.h"
#include "frontend/render_quality.h"
#include "frontend/scene_view.h"
#include "frontend/static_batches.h"

namespace torvane::engine {
class Camera;
class Component;
class GameObject;
class Light;
class Material;
class MeshPrimitive;
struct Model;
class ModelRenderer;
class RectTransform;
class RenderMeshSource;
class Rigidbody;
}  // namespace torvane::engine

namespace torvane::frontend {

/// Gathers what the 3D view of a frame shows from the world's render lists (engine::RenderLists):
/// the camera to draw from, the lights, fog and ambient, the meshes inside the view grouped into
/// batches at a detail level fit for their size on screen, blob shadows under dynamic bodies,
/// line renderers as camera-facing ribbons and particles as billboards, and the frame's passes.
/// Poses come from the transforms' cached world matrices; nothing walks the hierarchy per frame.
/// Keeps its buffers between frames so that steady scenes allocate nothing.
class SceneCollector {
 public:
  /// Maps a material's texture name to the renderer's texture number (0 for none).
  using TextureLookup = std::function<int(const std::string&)>;
  /// The height of the ground below a point, or NaN when nothing is there.
  using GroundProbe = std::function<float(engine::Vec3 from, const engine::GameObject& self)>;

  void SetTextureLookup(TextureLookup lookup) { textures_ = std::move(lookup); }
  void SetGroundProbe(GroundProbe probe) { ground_ = std::move(probe); }
  void SetQuality(const RenderQuality& q) { quality_ = q; }
  /// Whether props that stand still are merged into patches (on unless turned off, to compare).
  void SetMergeStatics(bool on) { mergeStatics_ = on; }
  const StaticBatches& statics() const { return statics_; }
  /// The window area the minimap pass draws into (fractions from the bottom left). Unset, it is
  /// the HUD's minimap panel ("IndicatorPane/Minimap") while that is shown.
  void SetMinimapArea(std::optional<engine::Vec4> area) { minimap_ = area; }
  /// Half the width of the ground the minimap shows, in metres.
  static constexpr float kMinimapHalfWidth = 90;

  /// Fills `out` for a screen of the given aspect (width over height).
  void Collect(const engine::World& world, float aspect, SceneView& out);

  /// The camera the view is drawn from: the enabled one with the greatest depth, the main
  /// camera among equals; null when there is none.
  static engine::Camera* ActiveCamera(const engine::World& world);

  /// The detail level of a primitive whose bounding radius is `radius` at `distance` from an eye
  /// with a vertical field of view of `fovDegrees`: 0 (finest) to kLodCount - 1.
  static int LodFor(float radius, float distance, float fovDegrees);
  static constexpr int kLodCount = PrimitiveMeshes::kLodCount;

 private:
  /// A listed mesh's lookups, redone only when the lists change or it names another material.
  struct MeshEntry {
    const engine::MeshPrimitive* mesh;
    engine::Ref<engine::Rigidbody> body;
    std::shared_ptr<engine::Material> material;
    std::string materialName;
    int texture = 0;
    /// Drawn as part of a patch of merged props, not on its own.
    bool merged = false;
  };
  /// A listed model renderer's model, loaded once (a file that fails is reported once).
  struct ModelEntry {
    const engine::ModelRenderer* renderer;
    engine::Ref<engine::Rigidbody> body;
    std::shared_ptr<const engine::Model> model;
    std::string modelName;
  };
  /// A listed component drawing triangles of its own, and the component whose object places them.
  struct OwnMeshEntry {
    const engine::RenderMeshSource* source;
    const engine::Component* owner;
  };
  struct Body {
    const engine::Rigidbody* rigidbody;
    glm::mat4 toLocal;
    engine::Vec3 min, max;  // mesh bounds in the body's frame
    bool any = false;
  };
  void Refresh(const engine::World& world);
  /// Merges the props that stand still (StaticBatches) and marks the entries they took.
  void MergeStatics(bool relist);
  void GatherStatics(SceneView& out, const std::array<engine::Vec4, 6>& planes);
  StaticBatches::Look LookOf(const engine::MeshPrimitive& m);
  void Gather(SceneView& out, double time);
  /// Adds one instance to the batch of its mesh, making the batch on first use.
  void AddInstance(SceneView& out, engine::MeshPrimitive::Shape shape, int geometry, int lod, int texture,
                   bool transparent, const MeshInstance& instance);
  Body* BodyOf(const engine::Rigidbody* rb);
  void AddShadowPass(SceneView& out);
  void AddMinimapPass(const engine::World& world, float aspect, SceneView& out);
  int TextureOf(const std::string& name);
  std::shared_ptr<engine::Material> MaterialOf(const std::string& name);

  TextureLookup textures_;
  GroundProbe ground_;
  RenderQuality quality_;
  std::optional<engine::Vec4> minimap_;
  std::map<std::string, int, std::less<>> textureCache_;
  std::set<std::string, std::less<>> triedMaterials_;
  const engine::World* listedWorld_ = nullptr;
  std::uint64_t listedRevision_ = ~0ull;
  std::size_t lastBatch_ = 0;
  std::vector<MeshEntry> meshes_;
  std::vector<ModelEntry> models_;
  std::vector<OwnMeshEntry> ownMeshes_;
  std::vector<Body> bodies_;
  StaticBatches statics_;
  bool mergeStatics_ = true;
  // Point lights' shown brightness: a flash set for a single frame fades out over a few more,
  // so that lightning reads as a flash and not a flicker.
  std::map<const engine::Light*, float> glow_;
  double lastTime_ = 0;
  // What the minimap marks, found again on a new scene and once a second (checkpoints come and go).
  struct Marker {
    engine::Ref<engine::GameObject> object;
    engine::Vec4 color;
    float size;
  };
  std::vector<Marker> markers_;
  engine::Ref<engine::RectTransform> minimapPanel_;
  int markersScene_ = -1, markersAge_ = 0;
};

}  // namespace torvane::frontend
