#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/render_mesh.h"

namespace torvane::engine {
class MeshPrimitive;
}

namespace torvane::frontend {

/// Props that stand still (mesh primitives with no body to move them: trees, rocks, fences, lamp
/// posts, buildings) merged into one mesh per patch of ground and texture, so that a level with
/// ten times the props still draws a few dozen meshes. Each patch is kept at three detail levels;
/// the coarsest leaves out what is too small to see from afar. A prop whose pose, size, shape or
/// colour changes after all leaves its patch for good and is drawn on its own again.
class StaticBatches {
 public:
  /// What a prop's material gives it: its colour, texture and the part of the texture it shows.
  struct Look {
    engine::Vec4 color;
    int texture = 0;
    engine::Vec4 uv{0, 0, 1, 1};  // offset (xy) and scale (zw)
  };
  using LookOf = std::function<Look(const engine::MeshPrimitive&)>;

  /// Side of the square patches props are merged by, in metres.
  static constexpr float kPatch = 64;
  static constexpr int kLevels = 3;

  /// One merged patch of one texture.
  struct Group {
    std::int64_t key = 0;
    int texture = 0;
    engine::Vec3 min{0}, max{0};
    std::vector<const engine::MeshPrimitive*> members;
    std::unique_ptr<engine::RenderMesh> levels[kLevels];
    bool dirty = true;
  };

  /// Takes in the props listed now (each a candidate: no body above it, opaque). Patches whose
  /// members are the same as before keep their meshes.
  void Assign(const std::vector<const engine::MeshPrimitive*>& candidates, const LookOf& look);
  /// Takes out the members that changed since they were merged and remakes the patches that lost
  /// one or are new. Cheap when nothing changed: one comparison per member.
  void Update(const LookOf& look);
  /// Whether `mesh` is drawn as part of a patch (and so not on its own).
  bool Holds(const engine::MeshPrimitive* mesh) const { return member_.count(mesh) != 0; }
  const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
  std::size_t memberCount() const { return member_.size(); }
  void Clear();

  /// The detail level to draw a patch at whose nearest point is `distance` metres from the eye.
  static int LevelFor(float distance);

 private:
  /// A member as it was merged: a change to any of it takes the prop out.
  struct Member {
    Group* group;
    std::uint64_t pose;
    engine::Vec3 size;
    int shape;
    std::string material;
    bool overrideColor;
    engine::Color color;
    bool Same(const engine::MeshPrimitive& m) const;
  };
  static Member Record(Group* g, const engine::MeshPrimitive& m);
  void Build(Group& g, const LookOf& look);

  std::vector<std::unique_ptr<Group>> groups_;
  std::unordered_map<const engine::MeshPrimitive*, Member> member_;
  // Props that changed once are not merged again: they are likely to keep moving.
  std::unordered_map<const engine::MeshPrimitive*, bool> moved_;
};

}  // namespace torvane::frontend
