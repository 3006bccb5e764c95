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
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/scene/game_object.h"

namespace torvane::frontend {

using namespace torvane::engine;

namespace {

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vec4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

glm::mat4 LocalMatrix(const Transform& t) {
  return glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(glm::mat4(1.0f), t.localScale());
}

/// The six planes of the view volume, pointing inward (Gribb and Hartmann).
std::array<Vec4, 6> FrustumPlanes(const glm::mat4& m) {
  std::array<Vec4, 6> p;
  const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
      r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
  p[0] = r3 + r0;
  p[1] = r3 - r0;
  p[2] = r3 + r1;
  p[3] = r3 - r1;
  p[4] = r3 + r2;
  p[5] = r3 - r2;
  for (auto& q : p) q /= glm::length(Vec3(q));
  return p;
}

bool SphereVisible(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

}  // namespace

Camera* SceneCollector::ActiveCamera(const World& world) {
  Camera* best = nullptr;
  world.ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy()) return true;
    for (Camera* c : o.GetComponents<Camera>()) {
      if (!c->enabled()) continue;
      const bool better = !best || c->depth > best->depth ||
                          (c->depth == best->depth && o.CompareTag(Tag::MainCamera) &&
                           !best->gameObject()->CompareTag(Tag::MainCamera));
      if (better) best = c;
    }
    return true;
  });
  return best;
}

std::shared_ptr<Material> SceneCollector::MaterialOf(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto m = Materials::Find(name)) return m;
  // Scene files name materials kept as files; each is looked for once.
  if (!triedMaterials_.insert(name).second) return nullptr;
  return Materials::Load(name);
}

int SceneCollector::TextureOf(const std::string& name) {
  if (name.empty() || !textures_) return 0;
  auto it = textureCache_.find(name);
  if (it == textureCache_.end()) it = textureCache_.emplace(name, textures_(name)).first;
  return it->second;
}

void SceneCollector::Walk(const GameObject& o, const glm::mat4& parent, int body, SceneView& out) {
  if (!o.activeSelf()) return;
  const glm::mat4 world = parent * LocalMatrix(o.transform());
  for (const auto& comp : o.components()) {
    Component* c = comp.get();
    if (!c->enabled()) continue;
    if (const auto* source = dynamic_cast<const engine::RenderMeshSource*>(c))
      if (const engine::RenderMesh* own = source->renderMesh()) out.ownMeshes.push_back({own, world});
    if (auto* mesh = dynamic_cast<MeshPrimitive*>(c)) {
      std::shared_ptr<Material> mat = MaterialOf(mesh->materialName);
      Color color = mesh->overrideColor ? mesh->color : (mat ? mat->color : Color{0.8f, 0.8f, 0.8f, 1});
      Vec3 size = mesh->size;
      if (mesh->shape == MeshPrimitive::Shape::Plane) size.y = 1;
      Item item{world * glm::scale(glm::mat4(1.0f), size), Rgba(color),
                mat ? Vec4(mat->mainTextureOffset, mat->mainTextureScale) : Vec4(0, 0, 1, 1),
                mat ? TextureOf(mat->mainTexture) : 0, mesh->shape,
                color.a < 0.99f || (mat && mat->shader == "Transparent")};
      items_.push_back(item);
      if (body >= 0 && mesh->castShadows) {
        Body& b = bodies_[static_cast<std::size_t>(body)];
        const glm::mat4 m = b.toLocal * item.model;
        for (int k = 0; k < 8; ++k) {
          const Vec3 corner((k & 1) ? 0.5f : -0.5f, (k & 2) ? 0.5f : -0.5f, (k & 4) ? 0.5f : -0.5f);
          const Vec3 p(m * Vec4(mesh->shape == MeshPrimitive::Shape::Plane ? Vec3(corner.x, 0, corner.z) : corner, 1));
          b.min = b.any ? glm::min(b.min, p) : p;
          b.max = b.any ? glm::max(b.max, p) : p;
          b.any = true;
        }
      }
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      const Vec3 color = Rgb(light->color) * std::max(0.0f, light->intensity);
      if (light->lightType == Light::Type::Directional) {
        if (glm::length(color) > glm::length(out.lightColor)) {
          out.lightColor = color;
          out.lightDirection = glm::normalize(Vec3(world * Vec4(0, 0, 1, 0)));
        }
      } else {
        out.pointLights.push_back({Vec3(world[3]), color, std::max(0.01f, light->range)});
      }
    } else if (auto* settings = dynamic_cast<RenderSettings*>(c)) {
      if (!haveSettings_) {
        haveSettings_ = true;
        out.fogDensity = settings->fog ? std::max(0.0f, settings->fogDensity) : 0.0f;
        out.fogColor = Rgb(settings->fogColor);
        out.ambientSky = Rgb(settings->ambientSkyColor);
        out.ambientGround = Rgb(settings->ambientGroundColor);
      }
    } else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) {
      for (const auto& p : ps->particles()) {
        const float life = p.lifetime > 0 ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        Vec4 color = Rgba(p.color);
        color.a *= std::sqrt(life);
        out.particles.push_back({p.position, p.size, color});
      }
    } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
      if (line->positionCount() >= 2) lineRenderers_.push_back(line);
    } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
      if (!rb->isKinematic()) {
        bodies_.push_back({&o, glm::inverse(world), {}, {}, false});
        body = static_cast<int>(bodies_.size()) - 1;
      }
    }
  }
  const Transform& t = o.transform();
  for (std::size_t i = 0, n = t.childCount(); i < n; ++i) Walk(t.GetChild(i)->gameObject(), world, body, out);
}

void SceneCollector::Collect(const World& world, float aspect, SceneView& out) {
  items_.clear();
  bodies_.clear();
  lineRenderers_.clear();
  haveSettings_ = false;
  out.pointLights.clear();
  out.shadows.clear();
  out.lines.clear();
  out.particles.clear();
  for (auto& b : out.batches) b.instances.clear();
  out.ownMeshes.clear();
  out.lightColor = Vec3(0);
  out.lightDirection = Vec3(0, -1, 0);
  out.meshesSeen = out.meshesCulled = 0;

  Camera* cam = ActiveCamera(world);
  out.hasCamera = cam != nullptr;
  for (const GameObject* root : world.roots()) Walk(*root, glm::mat4(1.0f), -1, out);
  if (!cam) return;

  const Transform& ct = cam->transform();
  out.eye = ct.position();
  const Quat rot = ct.rotation();
  out.cameraForward = rot * Vec3(0, 0, 1);
  const glm::mat4 camWorld = glm::translate(glm::mat4(1.0f), out.eye) * glm::mat4_cast(rot);
  // The scene is left-handed (+z forward); OpenGL looks down -z.
  out.view = glm::scale(glm::mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(camWorld);
  const float nearPlane = std::max(0.01f, cam->nearClipPlane);
  const float farPlane = std::max(nearPlane + 0.1f, cam->farClipPlane);
  out.fieldOfView = cam->fieldOfView();
  out.projection = cam->orthographic
                       ? glm::ortho(-cam->orthographicSize * aspect, cam->orthographicSize * aspect,
                                    -cam->orthographicSize, cam->orthographicSize, nearPlane, farPlane)
                       : glm::perspective(glm::radians(cam->fieldOfView()), aspect, nearPlane, farPlane);
  out.clearFlags = cam->clearFlags;
  out.clearColor = Rgb(cam->clearColor);
  if (!haveSettings_) {
    // Without settings of its own a scene fades into its background, lit by a share of it.
    out.fogColor = out.clearColor;
    out.fogDensity = 3.0f / farPlane;
    out.ambientSky = out.clearColor * 0.55f + Vec3(0.12f);
    out.ambientGround = out.clearColor * 0.25f + Vec3(0.08f);
  }

  const auto planes = FrustumPlanes(out.projection * out.view);
  std::size_t last = 0;
  for (const Item& it : items_) {
    ++out.meshesSeen;
    const Vec3 centre(it.model[3]);
    const float radius = 0.5f * std::sqrt(glm::dot(Vec3(it.model[0]), Vec3(it.model[0])) +
                                          glm::dot(Vec3(it.model[1]), Vec3(it.model[1])) +
                                          glm::dot(Vec3(it.model[2]), Vec3(it.model[2])));
    if (!SphereVisible(planes, centre, radius)) {
      ++out.meshesCulled;
      continue;
    }
    auto matches = [&](const MeshBatch& b) {
      return b.shape == it.shape && b.texture == it.texture && b.transparent == it.transparent;
    };
    if (last >= out.batches.size() || !matches(out.batches[last])) {
      last = static_cast<std::size_t>(std::find_if(out.batches.begin(), out.batches.end(), matches) - out.batches.begin());
      if (last == out.batches.size()) out.batches.push_back({it.shape, it.texture, it.transparent, {}});
    }
    out.batches[last].instances.push_back({it.model, it.color, it.uv});
  }

  for (const Body& b : bodies_) {
    if (!b.any) continue;
    const glm::mat4 toWorld = glm::inverse(b.toLocal);
    const Vec3 centreLocal((b.min.x + b.max.x) / 2, b.min.y, (b.min.z + b.max.z) / 2);
    const Vec3 bottom(toWorld * Vec4(centreLocal, 1));
    float groundY = ground_ ? ground_(bottom + Vec3(0, 0.5f, 0), *b.object) : NAN;
    if (std::isnan(groundY)) groundY = bottom.y;
    const float height = std::max(0.0f, bottom.y - groundY);
    const float strength = std::clamp(1.0f - height / 6.0f, 0.0f, 1.0f);
    if (strength <= 0) continue;
    const Vec3 fwd(toWorld * Vec4(0, 0, 1, 0));
    const float yaw = std::atan2(fwd.x, fwd.z);
    const float sx = (b.max.x - b.min.x) * 1.15f + 0.4f, sz = (b.max.z - b.min.z) * 1.1f + 0.4f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), Vec3(bottom.x, groundY + 0.03f, bottom.z));
    m = glm::rotate(m, yaw, Vec3(0, 1, 0));
    m = glm::scale(m, Vec3(sx, 1, sz));
    m = glm::rotate(m, glm::radians(-90.0f), Vec3(1, 0, 0));
    out.shadows.push_back({m, strength});
  }

  for (const LineRenderer* line : lineRenderers_) {
    const auto points = line->WorldPositions();
    std::shared_ptr<Material> mat = MaterialOf(line->materialName);
    const Vec4 color = mat ? Rgba(mat->color) : Rgba(line->color);
    const float half = std::max(0.01f, line->width) / 2;
    const std::size_t n = points.size(), segments = line->loop ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const Vec3 a = points[i], b = points[(i + 1) % n];
      const Vec3 dir = b - a;
      Vec3 side = glm::cross(dir, out.eye - a);
      const float len = glm::length(side);
      if (len < 1e-6f) continue;
      side *= half / len;
      const LineVertex v0{a - side, color}, v1{a + side, color}, v2{b + side, color}, v3{b - side, color};
      out.lines.insert(out.lines.end(), {v0, v1, v2, v0, v2, v3});
    }
  }
}

}  // namespace torvane::frontend
