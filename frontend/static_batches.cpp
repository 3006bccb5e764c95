/*
 * Bakes primitives that share a patch of ground and a texture into one world-space mesh per detail
 * level, with their colours and texture offsets written into the vertices. Assign sorts the
 * candidates into groups and records how each one looked; Update compares the primitives with
 * those records, drops the changed ones and rebuilds their groups. Both read through stored
 * pointers, so a recorded primitive must outlive its record.
 */
#include "frontend/static_batches.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/render/mesh_primitive.h"
#include "engine/scene/game_object.h"
#include "frontend/primitive_meshes.h"

namespace torvane::frontend {

using engine::MeshPrimitive;
using engine::Vec3;
using engine::Vec4;

namespace {

// Every merged mesh gets a revision no other mesh had, so that a mesh made at a freed one's
// address is never taken for it.
std::uint64_t NextRevision() {
  // Starts at 1, so a cache entry still at revision 0 never matches. The counter is
  // unsynchronised, so meshes must be built on one thread.
  static std::uint64_t next = 0;
  return ++next;
}

// Packs the x cell into the high 32 bits and the z cell into the low ones. The mask matters for
// negative z: cell (1, -1) gives 0x1ffffffff, while an unmasked -1 would flip the x bits too.
// Non-finite positions land in cell 0.
std::int64_t PatchOf(Vec3 p) {
  auto cell = [](float v) {
    const float c = std::floor(v / StaticBatches::kPatch);
    return static_cast<std::int64_t>(std::isfinite(c) ? std::clamp(c, -1.0e6f, 1.0e6f) : 0.0f);
  };
  return (cell(p.x) << 32) ^ (cell(p.z) & 0xffffffff);
}

glm::mat4 ModelOf(const MeshPrimitive& m) {
  Vec3 size = m.size;
  // A plane's height is ignored; a zero there would make the matrix singular, and Build inverts
  // it.
  if (m.shape == MeshPrimitive::Shape::Plane) size.y = 1;
  return m.transform().localToWorldMatrix() * glm::scale(glm::mat4(1.0f), size);
}

}  // namespace

StaticBatches::Member StaticBatches::Record(Group* g, const MeshPrimitive& m) {
  return {g, m.transform().changeCount(), m.size, static_cast<int>(m.shape), m.materialName, m.overrideColor, m.color};
}

// The colour counts only while it overrides the material's, so changing an unused one causes no
// rebuild.
bool StaticBatches::Member::Same(const MeshPrimitive& m) const {
  return m.transform().changeCount() == pose && m.size == size && static_cast<int>(m.shape) == shape &&
         m.overrideColor == overrideColor && (!overrideColor || m.color == color) && m.materialName == material;
}

int StaticBatches::LevelFor(float distance) {
  if (distance < 40) return 0;
  if (distance < 120) return 1;
  return 2;
}

void StaticBatches::Clear() {
  groups_.clear();
  member_.clear();
  moved_.clear();
}

void StaticBatches::Assign(const std::vector<const MeshPrimitive*>& candidates, const LookOf& look) {
  std::map<std::pair<std::int64_t, int>, std::vector<const MeshPrimitive*>> wanted;
  // A primitive that changed once stays out of the merged meshes until Clear empties moved_.
  for (const MeshPrimitive* m : candidates)
    if (!moved_.count(m)) wanted[{PatchOf(Vec3(ModelOf(*m)[3])), look(*m).texture}].push_back(m);
  std::vector<std::unique_ptr<Group>> kept;
  std::map<std::pair<std::int64_t, int>, std::unique_ptr<Group>> old;
  for (auto& g : groups_) old[{g->key, g->texture}] = std::move(g);
  member_.clear();
  for (auto& [key, members] : wanted) {
    // Sorted by address, so the same members compare equal whatever order the candidates came in.
    std::sort(members.begin(), members.end());
    auto it = old.find(key);
    std::unique_ptr<Group> g;
    if (it != old.end() && it->second->members == members) {
      // Reusing the group keeps its meshes' addresses and revisions, so copies uploaded under them
      // stay valid.
      g = std::move(it->second);
    } else {
      g = std::make_unique<Group>();
      g->key = key.first;
      g->texture = key.second;
      g->members = members;
    }
    for (const MeshPrimitive* m : members)
      member_[m] = Record(g.get(), *m);
    kept.push_back(std::move(g));
  }
  groups_ = std::move(kept);
  for (auto& g : groups_)
    if (g->dirty) Build(*g, look);
}

void StaticBatches::Update(const LookOf& look) {
  bool changed = false;
  for (auto it = member_.begin(); it != member_.end();) {
    const MeshPrimitive& m = *it->first;
    const Member& rec = it->second;
    if (rec.Same(m)) {
      ++it;
      continue;
    }
    // Taken before the erase below, which destroys the record holding the group pointer.
    Group& g = *rec.group;
    g.members.erase(std::remove(g.members.begin(), g.members.end(), it->first), g.members.end());
    g.dirty = true;
    moved_.emplace(it->first, true);
    it = member_.erase(it);
    changed = true;
  }
  if (!changed) return;
  // An empty group has no records left pointing at it, and Build would find no vertex to set its
  // bounds from.
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(), [](const auto& g) { return g->members.empty(); }),
                groups_.end());
  for (auto& g : groups_)
    if (g->dirty) Build(*g, look);
}

void StaticBatches::Build(Group& g, const LookOf& lookOf) {
  g.dirty = false;
  bool any = false;
  for (int level = 0; level < kLevels; ++level) {
    auto mesh = std::make_unique<engine::RenderMesh>();
    mesh->color = {1, 1, 1, 1};
    for (const MeshPrimitive* m : g.members) {
      const glm::mat4 model = ModelOf(*m);
      // Half the diagonal of the scaled unit box: 0.2 x 0.5 x 0.2 gives about 0.29, so it is left
      // out of the last level.
      const float radius = 0.5f * std::sqrt(glm::dot(Vec3(model[0]), Vec3(model[0])) + glm::dot(Vec3(model[1]), Vec3(model[1])) +
                                            glm::dot(Vec3(model[2]), Vec3(model[2])));
      // From afar a post's band or a lamp's arm is less than a pixel: left out of the coarsest level.
      if (level == kLevels - 1 && radius < 0.4f) continue;
      const Look look = lookOf(*m);
      // A plane's grid follows its world width and depth and is the same at each level; other
      // shapes take the level itself.
      const MeshData data = PrimitiveMeshes::Build(m->shape, m->shape == MeshPrimitive::Shape::Plane
                                                                 ? PrimitiveMeshes::PlaneGrid(glm::length(Vec3(model[0])),
                                                                                              glm::length(Vec3(model[2])))
                                                                 : level);
      // Keeps normals perpendicular under uneven scale: stretching x by 2 turns (1, 1, 0) into
      // (0.5, 1, 0) before normalising.
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
      const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
      // Indices restart at 0 for each primitive: after one with 24 vertices, the next one's index
      // 3 becomes 27.
      const auto base = static_cast<std::uint32_t>(mesh->positions.size());
      const engine::Color c{look.color.r, look.color.g, look.color.b, look.color.a};
      for (const MeshVertex& v : data.vertices) {
        const Vec3 p(model * Vec4(v.position, 1));
        mesh->positions.push_back(p);
        const Vec3 n = normalMatrix * v.normal;
        mesh->normals.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : Vec3(0, 1, 0));
        mesh->uvs.push_back(v.uv * engine::Vec2(look.uv.z, look.uv.w) + engine::Vec2(look.uv.x, look.uv.y));
        mesh->colors.push_back(c);
        // The first vertex replaces the old bounds, so a rebuilt group can shrink; later ones,
        // from any level, widen them.
        g.min = any ? glm::min(g.min, p) : p;
        g.max = any ? glm::max(g.max, p) : p;
        any = true;
      }
      // A mirroring scale turns the winding; put it back so that back faces can be skipped.
      for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        const std::uint32_t a = base + data.indices[i], b = base + data.indices[i + 1], d = base + data.indices[i + 2];
        if (mirrored) mesh->indices.insert(mesh->indices.end(), {a, d, b});
        else mesh->indices.insert(mesh->indices.end(), {a, b, d});
      }
    }
    mesh->revision = NextRevision();
    g.levels[level] = std::move(mesh);
  }
}

}  // namespace torvane::frontend
