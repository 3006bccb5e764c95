#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "frontend/scene_view.h"

namespace torvane::engine {
class Camera;
class GameObject;
class LineRenderer;
class Material;
}  // namespace torvane::engine

namespace torvane::frontend {

/// Gathers what the 3D view of a frame shows from the world: the camera to draw from, the lights,
/// fog and ambient, the mesh primitives inside the view grouped into batches, blob shadows under
/// dynamic bodies, line renderers as camera-facing ribbons and particles as billboards.
/// Keeps its buffers between frames so that steady scenes allocate nothing.
class SceneCollector {
 public:
  /// Maps a material's texture name to the renderer's texture number (0 for none).
  using TextureLookup = std::function<int(const std::string&)>;
  /// The height of the ground below a point, or NaN when nothing is there.
  using GroundProbe = std::function<float(engine::Vec3 from, const engine::GameObject& self)>;

  void SetTextureLookup(TextureLookup lookup) { textures_ = std::move(lookup); }
  void SetGroundProbe(GroundProbe probe) { ground_ = std::move(probe); }

  /// Fills `out` for a screen of the given aspect (width over height).
  void Collect(const engine::World& world, float aspect, SceneView& out);

  /// The camera the view is drawn from: the enabled one with the greatest depth, the main
  /// camera among equals; null when there is none.
  static engine::Camera* ActiveCamera(const engine::World& world);

 private:
  struct Item {
    glm::mat4 model;
    engine::Vec4 color;
    engine::Vec4 uv;
    int texture;
    engine::MeshPrimitive::Shape shape;
    bool transparent;
  };
  struct Body {
    const engine::GameObject* object;
    glm::mat4 toLocal;
    engine::Vec3 min, max;  // mesh bounds in the body's frame
    bool any = false;
  };
  void Walk(const engine::GameObject& o, const glm::mat4& parent, int body, SceneView& out);
  int TextureOf(const std::string& name);
  std::shared_ptr<engine::Material> MaterialOf(const std::string& name);

  TextureLookup textures_;
  GroundProbe ground_;
  std::map<std::string, int, std::less<>> textureCache_;
  std::set<std::string, std::less<>> triedMaterials_;
  std::vector<Item> items_;
  std::vector<Body> bodies_;
  std::vector<const engine::LineRenderer*> lineRenderers_;
  bool haveSettings_ = false;
};

}  // namespace torvane::frontend
