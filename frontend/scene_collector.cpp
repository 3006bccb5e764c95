/*
 * Turns a world into the SceneView a renderer draws: camera, lights, instanced meshes, particles,
 * lines, shadow patches and a list of passes. Collect is the way in for each frame. It first calls
 * Refresh, which rebuilds the cached component lists only when the world or its list revision
 * changed; then it sets the camera, on which culling, detail levels and distances in Gather
 * depend. Gather sorts merged statics, single primitives and model parts into draw lists, and the
 * passes follow, since the shadow pass needs the light found before.
 */
#include "frontend/scene_collector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/materials.h"
#include "engine/render/mesh_primitive.h"
#include "engine/render/model_renderer.h"
#include "engine/render/models.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_lists.h"
#include "engine/render/render_mesh.h"
#include "engine/render/render_settings.h"
#include "engine/app/screen.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace torvane::frontend {

using namespace torvane::engine;

namespace {

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vec4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

/// The six planes of the view volume, pointing inward (Gribb and Hartmann).
std::array<Vec4, 6> FrustumPlanes(const glm::mat4& m) {
  std::array<Vec4, 6> p;
  // glm stores columns, so m[column][row] is read across to collect a row. A point is inside while
  // -w <= x, y, z <= w in clip space, and each sum or difference of rows is one of those tests.
  const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
      r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
  p[0] = r3 + r0;
  p[1] = r3 - r0;
  p[2] = r3 + r1;
  p[3] = r3 - r1;
  p[4] = r3 + r2;
  p[5] = r3 - r2;
  // At unit length a plane's dot product is a distance, which SphereVisible compares with a
  // radius.
  for (auto& q : p) q /= glm::length(Vec3(q));
  return p;
}

// Errs on the side of visible: a sphere is dropped only when it lies wholly behind one plane, so
// one near a corner of the volume may pass without touching it. A centre 3 outside a plane is
// dropped with radius 2 and kept with radius 4.
bool SphereVisible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

/// Half the diagonal of the unit cube under `m`: a sphere holding any primitive drawn with it.
float BoundingRadius(const glm::mat4& m) {
  // The columns are the cube's edges after scaling: sizes 2, 4 and 4 give 0.5 * sqrt(4 + 16 + 16)
  // = 3.
  return 0.5f * std::sqrt(glm::dot(Vec3(m[0]), Vec3(m[0])) + glm::dot(Vec3(m[1]), Vec3(m[1])) +
                          glm::dot(Vec3(m[2]), Vec3(m[2])));
}

// The game's tags the minimap marks (the project's tag list names them).
constexpr Tag kPlayer{"Player"}, kRaceCar{"RaceCar"}, kRaceCarDesert{"RaceCarDesert"}, kPoliceCar{"PoliceCar"},
    kFinish{"Finish"}, kCheckpointFinish{"CheckpointFinish"}, kCheckpoint{"Checkpoint"}, kPark{"Park"};

const Rigidbody* BodyAbove(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (const auto* rb = t->gameObject().GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

}  // namespace

// The greatest depth wins and the main camera's tag breaks a tie; between cameras still equal the
// first in the list stays.
Camera* SceneCollector::ActiveCamera(const World& world) {
  const RenderLists* lists = RenderLists::Find(world);
  if (!lists) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : lists->all<Camera>()) {
    const bool better = !best || c->depth > best->depth ||
                        (c->depth == best->depth && c->CompareTag(Tag::MainCamera) && !best->CompareTag(Tag::MainCamera));
    if (better) best = c;
  }
  return best;
}

// The result is a detail level, 0 being finest. With a 60 degree view, radius 1 at distance 20
// spans 1 / (20 * 0.577) = 0.087 and gets level 0; at 30 it spans 0.058 and gets level 1. The
// lower bound on the distance covers an eye at the centre.
int SceneCollector::LodFor(float radius, float distance, float fovDegrees) {
  // The share of the view's height the primitive spans: a fine mesh is wasted on a few pixels.
  const float span = radius / (std::max(distance, 1e-3f) * std::tan(glm::radians(fovDegrees) / 2));
  if (span > 0.08f) return 0;
  if (span > 0.025f) return 1;
  return 2;
}

std::shared_ptr<Material> SceneCollector::MaterialOf(const std::string& name) {
  if (name.empty()) return nullptr;
  // Find is asked on each call, so a material registered after a failed load is still picked up.
  if (auto m = Materials::Find(name)) return m;
  // Scene files name materials kept as files; each is looked for once.
  if (!triedMaterials_.insert(name).second) return nullptr;
  return Materials::Load(name);
}

int SceneCollector::TextureOf(const std::string& name) {
  if (name.empty() || !textures_) return 0;
  auto it = textureCache_.find(name);
  // Whatever the callback answers is cached, 0 included, so a name is not asked for again each
  // frame.
  if (it == textureCache_.end()) it = textureCache_.emplace(name, textures_(name)).first;
  return it->second;
}

void SceneCollector::Refresh(const World& world) {
  const RenderLists* lists = RenderLists::Find(world);
  const std::uint64_t revision = lists ? lists->revision() : 0;
  if (&world == listedWorld_ && revision == listedRevision_) return;
  // The merged groups refer to the old world's props; within one world MergeStatics below
  // reassigns them.
  if (&world != listedWorld_) statics_.Clear();
  listedWorld_ = &world;
  listedRevision_ = revision;
  meshes_.clear();
  ownMeshes_.clear();
  if (!lists) return;
  // A source gives the mesh but not its place; the Component behind it supplies the transform, so
  // a source that is no Component is left out.
  for (const RenderMeshSource* source : lists->all<RenderMeshSource>())
    if (const auto* owner = dynamic_cast<const Component*>(source)) ownMeshes_.push_back({source, owner});
  for (const MeshPrimitive* m : lists->all<MeshPrimitive>()) {
    MeshEntry e{m, const_cast<Rigidbody*>(BodyAbove(*m->gameObject())), nullptr, "", 0};
    e.materialName = m->materialName;
    e.material = MaterialOf(e.materialName);
    e.texture = e.material ? TextureOf(e.material->mainTexture) : 0;
    meshes_.push_back(std::move(e));
  }
  // Only after meshes_ is filled, because it picks its candidates from the entries and marks them.
  MergeStatics(true);
  models_.clear();
  for (const ModelRenderer* m : lists->all<ModelRenderer>())
    models_.push_back({m, const_cast<Rigidbody*>(BodyAbove(*m->gameObject())), Models::Load(m->model), m->model});
}

SceneCollector::Body* SceneCollector::BodyOf(const Rigidbody* rb) {
  auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) { return b.rigidbody == rb; });
  if (it != bodies_.end()) return &*it;
  // toLocal is fixed by the first part that asks, so the bounds of one body's parts are gathered
  // in one space. Another call may grow bodies_, so the pointer is for use before the next one.
  bodies_.push_back({rb, glm::inverse(rb->transform().localToWorldMatrix()), {}, {}, false});
  return &bodies_.back();
}

void SceneCollector::AddInstance(SceneView& out, MeshPrimitive::Shape shape, int geometry, int lod, int texture,
                                 bool transparent, const MeshInstance& instance) {
  // A model's geometry index identifies its mesh alone; shape and level count only for primitives,
  // which pass -1.
  auto matches = [&](const MeshBatch& b) {
    return b.geometry == geometry && (geometry >= 0 || (b.shape == shape && b.lod == lod)) && b.texture == texture &&
           b.transparent == transparent;
  };
  // The last batch used is tried before searching them all. Its index can be stale, as Gather
  // reorders the batches and the list may be shorter; the size test and the match cover both.
  if (lastBatch_ >= out.batches.size() || !matches(out.batches[lastBatch_])) {
    lastBatch_ = static_cast<std::size_t>(std::find_if(out.batches.begin(), out.batches.end(), matches) - out.batches.begin());
    if (lastBatch_ == out.batches.size()) {
      MeshBatch b{shape, texture, transparent, {}};
      b.lod = lod;
      b.geometry = geometry;
      out.batches.push_back(std::move(b));
    }
  }
  out.batches[lastBatch_].instances.push_back(instance);
}

void SceneCollector::Collect(const World& world, float aspect, SceneView& out) {
  out.pointLights.clear();
  out.shadows.clear();
  out.lines.clear();
  out.particles.clear();
  out.passes.clear();
  out.hasShadowMap = false;
  // Batches lose their instances but stay in the list, which keeps their storage for the next
  // frame. Empty ones can therefore be there when drawing.
  for (auto& b : out.batches) b.instances.clear();
  for (auto& b : out.mapBatches) b.instances.clear();
  for (auto& b : out.casterBatches) b.instances.clear();
  out.ownMeshes.clear();
  out.statics.clear();
  out.staticCasters.clear();
  // Black stands for no directional light: AddShadowPass then makes no pass.
  out.lightColor = Vec3(0);
  out.lightDirection = Vec3(0, -1, 0);
  out.meshesSeen = out.meshesCulled = 0;

  Refresh(world);
  const RenderLists* lists = RenderLists::Find(world);
  Camera* cam = ActiveCamera(world);
  out.hasCamera = cam != nullptr;
  if (!cam || !lists) return;

  const Transform& ct = cam->transform();
  out.eye = ct.position();
  const Quat rot = ct.rotation();
  out.cameraForward = rot * Vec3(0, 0, 1);
  const glm::mat4 camWorld = glm::translate(glm::mat4(1.0f), out.eye) * glm::mat4_cast(rot);
  // The scene is left-handed (+z forward); OpenGL looks down -z.
  out.view = glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camWorld);
  // A perspective matrix needs a near plane above 0 and a far plane beyond it, whatever the camera
  // is set to.
  const float nearPlane = std::max(0.01f, cam->nearClipPlane);
  const float farPlane = std::max(nearPlane + 0.1f, cam->farClipPlane);
  out.fieldOfView = cam->fieldOfView();
  out.projection = cam->orthographic
                       ? glm::ortho(-cam->orthographicSize * aspect, cam->orthographicSize * aspect,
                                    -cam->orthographicSize, cam->orthographicSize, nearPlane, farPlane)
                       : glm::perspective(glm::radians(cam->fieldOfView()), aspect, nearPlane, farPlane);
  out.clearFlags = cam->clearFlags;
  out.clearColor = Rgb(cam->clearColor);

  const auto settings = lists->all<RenderSettings>();
  if (!settings.empty()) {
    const RenderSettings& s = *settings.front();
    out.fogDensity = s.fog ? std::max(0.0f, s.fogDensity) : 0.0f;
    out.fogColor = Rgb(s.fogColor);
    out.ambientSky = Rgb(s.ambientSkyColor);
    out.ambientGround = Rgb(s.ambientGroundColor);
  } else {
    // Without settings of its own a scene fades into its background, lit by a share of it.
    out.fogColor = out.clearColor;
    out.fogDensity = 3.0f / farPlane;
    out.ambientSky = out.clearColor * 0.55f + Vec3(0.12f);
    out.ambientGround = out.clearColor * 0.25f + Vec3(0.08f);
  }

  const double now = world.time();
  // A light's glow falls to 37% in 0.12 seconds. The clamp makes a clock that jumped back, as with
  // another world, count as no time passed instead of brightening the glow.
  const float fade = std::exp(-static_cast<float>(std::clamp(now - lastTime_, 0.0, 1.0)) / 0.12f);
  lastTime_ = now;
  out.skyFlash = Vec3(0);
  // Entries are keyed by light pointer and not removed with the light; more entries than lights
  // means some are left over. Clearing costs only the fading of the rest.
  if (glow_.size() > lists->all<Light>().size()) glow_.clear();
  for (const Light* light : lists->all<Light>()) {
    const Transform& t = light->transform();
    if (light->lightType == Light::Type::Directional) {
      const Vec3 color = Rgb(light->color) * std::max(0.0f, light->intensity);
      if (glm::length(color) > glm::length(out.lightColor)) {
        out.lightColor = color;
        out.lightDirection = glm::normalize(t.forward());
      }
      continue;
    }
    float& shown = glow_[light];
    // Brightening shows at once, dimming is spread out: a glow of 4 whose light goes out is 4 *
    // exp(-0.5) = 2.4 after 0.06 seconds, so a very short flash does not vanish at once.
    shown = std::max(std::max(0.0f, light->intensity), shown * fade);
    const Vec3 color = Rgb(light->color) * shown;
    const Vec3 at = t.position();
    out.pointLights.push_back({at, color, std::max(0.01f, light->range)});
    // A light high above that reaches the ground lights the sky too (the forest's storm).
    if (at.y > out.eye.y + 50 && light->range > at.y - out.eye.y) out.skyFlash += color * 0.12f;
  }

  Gather(out, world.time());
  // Asked each frame: a rebuilt terrain hands over a new mesh (and revision).
  for (const OwnMeshEntry& e : ownMeshes_)
    if (const RenderMesh* mesh = e.source->renderMesh()) out.ownMeshes.push_back({mesh, e.owner->transform().localToWorldMatrix()});

  for (const ParticleSystem* ps : lists->all<ParticleSystem>())
    for (const auto& p : ps->particles()) {
      const float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      Vec4 color = Rgba(p.color);
      // The root holds the colour longer and drops it late: with a quarter of its life left a
      // particle still has half its alpha.
      color.a *= std::sqrt(life);
      out.particles.push_back({p.position, p.size, color});
    }

  for (const LineRenderer* line : lists->all<LineRenderer>()) {
    if (line->positionCount() < 2) continue;
    const auto points = line->WorldPositions();
    std::shared_ptr<Material> mat = MaterialOf(line->materialName);
    const Vec4 color = mat ? Rgba(mat->color) : Rgba(line->color);
    const float half = std::max(0.01f, line->width) / 2;
    // A loop has one segment more, from the last point back to the first through the % n below.
    const std::size_t n = points.size(), segments = line->loop ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Vec3 a = points[i], b = points[(i + 1) % n];
      // Perpendicular to both the segment and the line of sight, so the strip turns its width to
      // the eye. The length is 0 for a segment of no length or one pointing straight at the eye,
      // which has no such direction and is skipped.
      Vec3 side = glm::cross(b - a, out.eye - a);
      const float len = glm::length(side);
      if (len < 1e-6f) continue;
      side *= half / len;
      const LineVertex v0{a - side, color}, v1{a + side, color}, v2{b + side, color}, v3{b - side, color};
      out.lines.insert(out.lines.end(), {v0, v1, v2, v0, v2, v3});
    }
  }

  AddShadowPass(out);
  RenderPass scene;
  scene.kind = RenderPass::Kind::Scene;
  scene.view = out.view;
  scene.projection = out.projection;
  scene.eye = out.eye;
  out.passes.push_back(scene);
  AddMinimapPass(world, aspect, out);
}

void SceneCollector::AddMinimapPass(const World& world, float aspect, SceneView& out) {
  out.mapMarkers.clear();
  // The scan visits the whole world, so it runs after a scene load and otherwise on every 60th
  // call; a newly tagged object can take that long to appear. The references are checked again on
  // each call below.
  if (markersScene_ != world.scenesLoaded() || ++markersAge_ >= 60) {
    markersScene_ = world.scenesLoaded();
    markersAge_ = 0;
    markers_.clear();
    minimapPanel_ = nullptr;
    world.ForEachObject([&](GameObject& o) {
      // Looked for before the active test, so a hidden panel is remembered and the map can appear
      // as soon as the panel is shown.
      if (o.name() == "Minimap" && o.transform().parent() && o.transform().parent()->gameObject().name() == "IndicatorPane")
        minimapPanel_ = o.GetComponent<RectTransform>();
      if (!o.activeInHierarchy()) return true;
      if (o.CompareTag(kPlayer)) markers_.push_back({&o, {0.15f, 0.85f, 1.0f, 1}, 9});
      else if (o.CompareTag(kRaceCar) || o.CompareTag(kRaceCarDesert)) markers_.push_back({&o, {1.0f, 0.55f, 0.1f, 1}, 7});
      else if (o.CompareTag(kPoliceCar)) markers_.push_back({&o, {0.95f, 0.15f, 0.2f, 1}, 7});
      else if (o.CompareTag(kFinish) || o.CompareTag(kCheckpointFinish) || o.CompareTag(kCheckpoint) ||
               o.CompareTag(kPark))
        markers_.push_back({&o, {1.0f, 0.9f, 0.2f, 1}, 10});
      return true;
    });
  }
  // An area set on the collector goes before the panel's. Both are shares of the window: a panel
  // starting at 960 of 1280 gives 0.75.
  std::optional<Vec4> area = minimap_;
  if (const RectTransform* panel = minimapPanel_.get(); !area && panel && panel->gameObject()->activeInHierarchy() &&
                                                         Screen::width() > 0 && Screen::height() > 0) {
    const Rect r = panel->WorldRect();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    area = Vec4(r.min.x / w, r.min.y / h, r.size.x / w, r.size.y / h);
  }
  if (!area || area->z <= 0 || area->w <= 0) return;
  // Centred on the player when there is one, else under the eye; the view's forward points up.
  Vec3 centre(out.eye.x, 0, out.eye.z);
  for (const Marker& m : markers_)
    if (const GameObject* o = m.object.get(); o && o->CompareTag(kPlayer)) {
      centre = o->transform().position();
      centre.y = 0;
      break;
    }
  for (const Marker& m : markers_) {
    const GameObject* o = m.object.get();
    if (!o || !o->activeInHierarchy()) continue;
    // Clamped to the map's edge, so that a distant destination still shows its direction.
    Vec3 p = o->transform().position();
    Vec3 d(p.x - centre.x, 0, p.z - centre.z);
    const float reach = kMinimapHalfWidth * 0.92f;
    if (glm::length(d) > reach) d *= reach / glm::length(d);
    out.mapMarkers.push_back({centre + d + Vec3(0, 200, 0), m.size, m.color});
  }
  RenderPass map;
  map.kind = RenderPass::Kind::Minimap;
  map.viewport = *area;
  // Looking straight up or down leaves no horizontal direction, and lookAt needs one; +z then
  // points up on the map.
  Vec3 fwd(out.cameraForward.x, 0, out.cameraForward.z);
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  map.eye = centre + Vec3(0, 400, 0);
  // Mirrored in x like the scene's own view (the scene is left-handed).
  map.view = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1)) * glm::lookAt(map.eye, centre, fwd);
  // Keeps the map undistorted: an area 0.1125 wide and 0.2 high in a 16:9 window gives 0.1125 *
  // 1.778 / 0.2 = 1, a square.
  const float half = kMinimapHalfWidth, mapAspect = (area->z * aspect) / area->w;
  map.projection = glm::ortho(-half * mapAspect, half * mapAspect, -half, half, 1.0f, 800.0f);
  out.passes.push_back(map);
}

StaticBatches::Look SceneCollector::LookOf(const MeshPrimitive& m) {
  std::shared_ptr<Material> mat = MaterialOf(m.materialName);
  // The override goes first, then the material, then a light grey. Gather and MergeStatics repeat
  // this rule, so a change has to be made in all three.
  const Color c = m.overrideColor ? m.color : (mat ? mat->color : Color{0.8f, 0.8f, 0.8f, 1});
  return {Rgba(c), mat ? TextureOf(mat->mainTexture) : 0,
          mat ? Vec4(mat->mainTextureOffset, mat->mainTextureScale) : Vec4(0, 0, 1, 1)};
}

// Refresh calls this with relist to choose the members anew, Gather without it each frame to bring
// them up to date. Either way `merged` must agree with what statics_ holds: Gather skips marked
// entries, so a wrong mark would draw a prop twice or not at all.
void SceneCollector::MergeStatics(bool relist) {
  auto look = [this](const MeshPrimitive& m) { return LookOf(m); };
  if (!mergeStatics_) {
    if (statics_.memberCount() > 0) statics_.Clear();
    for (MeshEntry& e : meshes_) e.merged = false;
    return;
  }
  const std::size_t before = statics_.memberCount();
  if (relist) {
    // Props with no body above them that are opaque and not ground: the ground planes are
    // drawn last on their own, under everything else.
    std::vector<const MeshPrimitive*> candidates;
    for (const MeshEntry& e : meshes_) {
      const MeshPrimitive& m = *e.mesh;
      if (e.body.get() || m.shape == MeshPrimitive::Shape::Plane) continue;
      const Material* mat = e.material.get();
      const Color c = m.overrideColor ? m.color : (mat ? mat->color : Color{0.8f, 0.8f, 0.8f, 1});
      // See-through props need sorting by distance one by one, which a merged group cannot give.
      if (c.a < 0.99f || (mat && mat->shader == "Transparent")) continue;
      candidates.push_back(&m);
    }
    statics_.Assign(candidates, look);
  } else {
    statics_.Update(look);
    if (statics_.memberCount() == before) return;
  }
  for (MeshEntry& e : meshes_) e.merged = statics_.Holds(e.mesh);
}

void SceneCollector::GatherStatics(SceneView& out, const std::array<Vec4, 6>& planes) {
  const float reach = quality_.shadowRange * 1.2f;
  const bool shadows = quality_.shadowMapSize > 0 && quality_.shadowRange > 0;
  for (const auto& g : statics_.groups()) {
    const Vec3 centre = (g->min + g->max) * 0.5f;
    const float radius = glm::length(g->max - g->min) * 0.5f;
    // The point of the box nearest the eye, which is the eye itself when inside; the distance is
    // then 0.
    const Vec3 closest = glm::clamp(out.eye, g->min, g->max);
    const float nearest = glm::distance(closest, out.eye);
    const bool inShadow = shadows && nearest < reach;
    // Before the visibility test, since a group outside the view can still throw its shadow into
    // it. The coarsest level is used for that.
    if (inShadow) out.staticCasters.push_back({g->levels[StaticBatches::kLevels - 1].get(), 0, nearest, true});
    ++out.meshesSeen;
    if (!SphereVisible(planes, centre, radius)) {
      ++out.meshesCulled;
      continue;
    }
    out.statics.push_back({g->levels[StaticBatches::LevelFor(nearest)].get(), g->texture, nearest, inShadow});
  }
  std::sort(out.statics.begin(), out.statics.end(), [](const StaticDraw& a, const StaticDraw& b) { return a.nearest < b.nearest; });
}

void SceneCollector::Gather(SceneView& out, double time) {
  const auto planes = FrustumPlanes(out.projection * out.view);
  const bool mapWanted = minimap_.has_value() || minimapPanel_.get() != nullptr;
  bodies_.clear();
  MergeStatics(false);
  GatherStatics(out, planes);
  for (MeshEntry& e : meshes_) {
    if (e.merged) continue;
    const MeshPrimitive& mesh = *e.mesh;
    if (mesh.materialName != e.materialName) {
      // Asking for the renderer's own material copy renames it; look the new name up once.
      e.materialName = mesh.materialName;
      e.material = MaterialOf(e.materialName);
      e.texture = e.material ? TextureOf(e.material->mainTexture) : 0;
    }
    const Material* mat = e.material.get();
    const Color color = mesh.overrideColor ? mesh.color : (mat ? mat->color : Color{0.8f, 0.8f, 0.8f, 1});
    Vec3 size = mesh.size;
    // A plane's height has no meaning; 1 keeps a size.y of 0 from making the matrix singular.
    if (mesh.shape == MeshPrimitive::Shape::Plane) size.y = 1;
    const glm::mat4 model = mesh.transform().localToWorldMatrix() * glm::scale(glm::mat4(1.0f), size);
    const bool transparent = color.a < 0.99f || (mat && mat->shader == "Transparent");

    // Comes before culling: a body partly out of view needs its full bounds, or its ground patch
    // would shrink at the screen's edge. Kinematic bodies get no patch.
    if (const Rigidbody* rb = e.body.get(); rb && mesh.castShadows && !rb->isKinematic()) {
      Body* it = BodyOf(rb);
      const glm::mat4 m = it->toLocal * model;
      // The three bits of k choose the signs of x, y and z: k = 5 is +x, -y, +z.
      for (int k = 0; k < 8; ++k) {
        const Vec3 corner((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
        const Vec3 p(m * Vec4(mesh.shape == MeshPrimitive::Shape::Plane ? Vec3(corner.x, 0, corner.z) : corner, 1));
        it->min = it->any ? glm::min(it->min, p) : p;
        it->max = it->any ? glm::max(it->max, p) : p;
        it->any = true;
      }
    }

    ++out.meshesSeen;
    const Vec3 centre(model[3]);
    const float radius = BoundingRadius(model);
    // A plane's grid follows its size: cells along a long road, none wasted across it.
    const int planeGrid = mesh.shape == MeshPrimitive::Shape::Plane
                              ? PrimitiveMeshes::PlaneGrid(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])))
                              : 0;
    // Also ahead of culling, because the map shows ground that the camera does not see.
    if (mapWanted && mesh.shape == MeshPrimitive::Shape::Plane && !transparent &&
        glm::distance(Vec2(centre.x, centre.z), Vec2(out.eye.x, out.eye.z)) < kMinimapHalfWidth * 2.5f + radius) {
      auto same = [&](const MeshBatch& b) { return b.texture == e.texture && b.lod == planeGrid; };
      auto it = std::find_if(out.mapBatches.begin(), out.mapBatches.end(), same);
      if (it == out.mapBatches.end()) {
        out.mapBatches.push_back({mesh.shape, e.texture, false, {}});
        out.mapBatches.back().lod = planeGrid;
        it = out.mapBatches.end() - 1;
      }
      it->instances.push_back({model, Rgba(color), mat ? Vec4(mat->mainTextureOffset, mat->mainTextureScale) : Vec4(0, 0, 1, 1)});
    }
    if (!SphereVisible(planes, centre, radius)) {
      ++out.meshesCulled;
      continue;
    }
    const float distance = glm::distance(centre, out.eye);
    // Boxes and planes are as coarse as they can be; the round shapes get coarser with distance.
    const int lod = mesh.shape == MeshPrimitive::Shape::Plane ? planeGrid
                    : mesh.shape == MeshPrimitive::Shape::Box ? 0
                                                             : LodFor(radius, distance, out.fieldOfView);
    AddInstance(out, mesh.shape, -1, lod, e.texture, transparent,
                {model, Rgba(color), mat ? Vec4(mat->mainTextureOffset, mat->mainTextureScale) : Vec4(0, 0, 1, 1)});
  }

  // Model parts: each primitive of a part is one instance of its own geometry.
  const bool flash = std::fmod(time, 0.5) < 0.25;
  for (ModelEntry& e : models_) {
    const ModelRenderer& r = *e.renderer;
    if (r.model != e.modelName) {
      e.modelName = r.model;
      e.model = Models::Load(r.model);
    }
    const ModelPart* part = e.model ? e.model->Part(r.part) : nullptr;
    if (!part) continue;
    const glm::mat4 model = r.transform().localToWorldMatrix();
    for (const ModelPrimitive& prim : part->primitives) {
      ++out.meshesSeen;
      const Vec3 centre(model * Vec4((prim.min + prim.max) * 0.5f, 1));
      const float radius = 0.5f * glm::length(Vec3(model * Vec4(prim.max - prim.min, 0)));
      if (const Rigidbody* rb = e.body.get(); rb && r.castShadows && !rb->isKinematic()) {
        Body* b = BodyOf(rb);
        for (int k = 0; k < 8; ++k) {
          const Vec3 corner((k & 1) ? prim.max.x : prim.min.x, (k & 2) ? prim.max.y : prim.min.y, (k & 4) ? prim.max.z : prim.min.z);
          const Vec3 p(b->toLocal * model * Vec4(corner, 1));
          b->min = b->any ? glm::min(b->min, p) : p;
          b->max = b->any ? glm::max(b->max, p) : p;
          b->any = true;
        }
      }
      if (!SphereVisible(planes, centre, radius)) {
        ++out.meshesCulled;
        continue;
      }
      Color c = prim.baseColor;
      // flash is true for the first 0.25 of every 0.5 seconds: red keeps its own colour then and
      // blue is darkened, and the other way round in the second half.
      if (prim.role == "paint") c = r.paint;
      else if (prim.role == "taillight" && r.braking()) c = Color{1.0f, 0.12f, 0.08f, 1};
      else if (prim.role == "lightbar_red" && !flash) c = Color{0.25f, 0.03f, 0.03f, 1};
      else if (prim.role == "lightbar_blue" && flash) c = Color{0.03f, 0.06f, 0.25f, 1};
      AddInstance(out, MeshPrimitive::Shape::Box, prim.geometry, 0, 0, c.a < 0.99f, {model, Rgba(c), Vec4(0, 0, 1, 1)});
    }
  }

  // Opaque meshes front to back, so that the depth test turns away what they hide before it is
  // shaded; see-through ones back to front, so that they blend over what is behind them.
  const Vec3 eye = out.eye;
  auto dist2 = [&](const MeshInstance& i) {
    const Vec3 d = Vec3(i.model[3]) - eye;
    return glm::dot(d, d);
  };
  for (MeshBatch& b : out.batches) {
    if (b.instances.empty()) continue;
    if (b.transparent)
      std::sort(b.instances.begin(), b.instances.end(), [&](const MeshInstance& x, const MeshInstance& y) { return dist2(x) > dist2(y); });
    else
      std::sort(b.instances.begin(), b.instances.end(), [&](const MeshInstance& x, const MeshInstance& y) { return dist2(x) < dist2(y); });
    b.nearest = std::sqrt(dist2(b.instances.front()));
    b.inShadowRange = false;
    const float reach = quality_.shadowRange * 1.2f;
    const bool casts = !b.transparent && !(b.shape == MeshPrimitive::Shape::Plane && b.geometry < 0);
    MeshBatch* casters = nullptr;
    for (const MeshInstance& i : b.instances) {
      if (std::sqrt(dist2(i)) - BoundingRadius(i.model) >= reach) continue;
      b.inShadowRange = true;
      if (!casts || quality_.shadowMapSize <= 0) break;
      if (!casters) {
        // Texture is left out of the match: a shadow here depends on the geometry alone, so
        // batches that differ only by texture share one.
        auto same = [&](const MeshBatch& c) { return c.geometry == b.geometry && c.shape == b.shape && c.lod == b.lod; };
        auto it = std::find_if(out.casterBatches.begin(), out.casterBatches.end(), same);
        if (it == out.casterBatches.end()) {
          MeshBatch c{b.shape, 0, false, {}};
          c.lod = b.lod;
          c.geometry = b.geometry;
          out.casterBatches.push_back(std::move(c));
          it = out.casterBatches.end() - 1;
        }
        casters = &*it;
      }
      casters->instances.push_back(i);
    }
    // Ground planes lie under everything else: drawn last, they are shaded only where nothing stands.
    if (b.shape == MeshPrimitive::Shape::Plane && b.geometry < 0) b.nearest += 1e6f;
  }
  // Batches without instances go to the end whatever their `nearest`, which is left over from an
  // earlier frame.
  std::stable_sort(out.batches.begin(), out.batches.end(), [](const MeshBatch& x, const MeshBatch& y) {
    if (x.instances.empty() != y.instances.empty()) return y.instances.empty();
    return x.nearest < y.nearest;
  });

  for (const Body& b : bodies_) {
    if (!b.any) continue;
    const glm::mat4 toWorld = glm::inverse(b.toLocal);
    const Vec3 centreLocal((b.min.x + b.max.x) / 2, b.min.y, (b.min.z + b.max.z) / 2);
    const Vec3 bottom(toWorld * Vec4(centreLocal, 1));
    // The ground is asked for from 0.5 above the body's underside, so that a body sunk slightly
    // into it can still find it. NAN means no answer; the patch then lies at the underside at full
    // strength.
    float groundY = ground_ ? ground_(bottom + Vec3(0, 0.5f, 0), *b.rigidbody->gameObject()) : NAN;
    if (std::isnan(groundY)) groundY = bottom.y;
    const float height = std::max(0.0f, bottom.y - groundY);
    // Fades with height: 1.5 above the ground gives 0.75, 6 or more no patch.
    const float strength = std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
    if (strength <= 0) continue;
    const Vec3 fwd(toWorld * Vec4(0, 0, 1, 0));
    const float yaw = std::atan2(fwd.x, fwd.z);
    const float sx = (b.max.x - b.min.x) * 1.15f + 0.4f, sz = (b.max.z - b.min.z) * 1.1f + 0.4f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(bottom.x, groundY + 0.03f, bottom.z));
    m = glm::rotate(m, yaw, Vec3(0, 1, 0));
    m = glm::scale(m, Vec3(sx, 1, sz));
    // The last factor acts first on the vertices: a square facing +z is laid flat to face up, then
    // sized, turned and moved.
    m = glm::rotate(m, glm::radians(-90.0f), Vec3(1, 0, 0));
    out.shadows.push_back({m, strength});
  }
}

void SceneCollector::AddShadowPass(SceneView& out) {
  if (quality_.shadowMapSize <= 0 || quality_.shadowRange <= 0 || glm::length(out.lightColor) < 1e-3f) return;
  // A square around the part of the view nearest the eye, seen from the sun; snapped to whole
  // shadow-map texels so that the shadows' edges hold still as the camera moves.
  const float r = quality_.shadowRange * 0.5f;
  Vec3 fwd(out.cameraForward.x, 0, out.cameraForward.z);
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  // The square reaches further ahead than behind: a range of 60 gives r = 30 and a centre 24
  // ahead, so roughly from 6 behind the eye to 54 in front.
  Vec3 centre = out.eye + fwd * (r * 0.8f);
  const Vec3 dir = glm::normalize(out.lightDirection);
  // lookAt fails with an up vector parallel to the view, which a sun straight overhead would
  // cause.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // Built from the origin and not from the eye, so that the grid of texels c is rounded to stays
  // fixed to the world while the light holds its direction.
  glm::mat4 view = glm::lookAt(Vec3(0), dir, up);
  const float texel = 2 * r / static_cast<float>(quality_.shadowMapSize);
  Vec3 c(view * Vec4(centre, 1));
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  const float depth = 150;
  // Puts the centre 75 in front of the pass's eye, in the middle of the depth of 150, so casters
  // up to 75 nearer the sun are included.
  view = glm::translate(glm::mat4(1.0f), -Vec3(c.x, c.y, c.z + depth * 0.5f)) * view;
  RenderPass pass;
  pass.kind = RenderPass::Kind::Shadow;
  pass.view = view;
  pass.projection = glm::ortho(-r, r, -r, r, 0.0f, depth);
  pass.eye = Vec3(glm::inverse(view)[3]);
  out.passes.push_back(pass);
  out.shadowViewProj = pass.projection * pass.view;
  out.hasShadowMap = true;
}

}  // namespace torvane::frontend
