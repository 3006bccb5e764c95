// Bullet shapes of our colliders.
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/sphere_collider.h"

namespace torvane::engine {

using bullet::ToBt;

namespace {

// Lower bound for box half extents and for sphere and capsule radii, so a zero size or scale still
// gives a shape with volume.
constexpr float kMinExtent = 0.001f;

float MaxOf(float a, float b) { return a > b ? a : b; }

std::unique_ptr<btCollisionShape> MeshShape(ColliderProxy& p, const MeshCollider& mesh, const Vec3& scale, bool onBody) {
  std::vector<Vec3> verts;
  std::vector<int> indices;
  if (const std::size_t skipped = mesh.Resolve(verts, indices); skipped > 0)
    Log::Errorf("MeshCollider on {}: {} triangles name vertices it does not have; they are left out",
                mesh.gameObject()->Path(), skipped);
  if (indices.empty()) {
    Log::Errorf("MeshCollider on {} has no triangles; it does not collide", mesh.gameObject()->Path());
    return nullptr;
  }
  if (onBody) {
    // concave meshes cannot move in Bullet: a body collides with the hull of its mesh
    auto hull = std::make_unique<btConvexHullShape>();
    // Walking the indices adds only vertices that a triangle uses, repeating shared ones. Passing
    // false puts off the bounds update, which recalcLocalAabb then does once for all points.
    for (int i : indices) hull->addPoint(ToBt(verts[static_cast<std::size_t>(i)] * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  // Bullet reads these arrays in place rather than copying them, so they live in the proxy and
  // must not be changed or reallocated while the shape exists.
  p.meshVertices.clear();
  p.meshVertices.reserve(verts.size() * 3);
  for (const Vec3& v : verts) {
    const Vec3 s = v * scale;
    p.meshVertices.insert(p.meshVertices.end(), {s.x, s.y, s.z});
  }
  // From here on indices is moved from; the counts and pointers below must come from
  // p.meshIndices.
  p.meshIndices = std::move(indices);
  p.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(p.meshIndices.size() / 3), p.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(verts.size()), p.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  return std::make_unique<btBvhTriangleMeshShape>(p.meshInterface.get(), true);
}

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(ColliderProxy& p, bool onBody) {
  const Collider& c = *p.collider;
  // Signs are dropped, so mirrored objects still get positive sizes.
  const Vec3 scale = glm::abs(c.transform().lossyScale());
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vec3 half = glm::max(glm::abs(box->size()) * scale * 0.5f, Vec3(kMinExtent));
    return std::make_unique<btBoxShape>(ToBt(half));
  }
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, 3)
    // becomes 1.5.
    const float r = std::abs(sphere->radius()) * MaxOf(scale.x, MaxOf(scale.y, scale.z));
    return std::make_unique<btSphereShape>(MaxOf(r, kMinExtent));
  }
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    const int axis = capsule->direction();
    // The radius follows the larger of the two scales across the capsule's axis, while the height
    // follows the scale along it.
    const float across = axis == 0 ? MaxOf(scale.y, scale.z) : axis == 1 ? MaxOf(scale.x, scale.z) : MaxOf(scale.x, scale.y);
    const float r = MaxOf(std::abs(capsule->radius()) * across, kMinExtent);
    const float h = std::abs(capsule->height()) * scale[axis];
    // The collider's height includes both caps, Bullet's only the part between them. Height 2 with
    // radius 0.5 leaves 1; height 0.8 with the same radius is clamped to 0, which makes a sphere.
    const float cylinder = MaxOf(h - 2 * r, 0.0f);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    return std::make_unique<btCapsuleShape>(r, cylinder);
  }
  if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) return MeshShape(p, *mesh, scale, onBody);
  Log::Errorf("{} on {} is not a shape the physics knows; it does not collide", c.TypeName(), c.gameObject()->Path());
  return nullptr;
}

}  // namespace torvane::engine
