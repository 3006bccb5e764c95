#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scenefile/scene_document.h"

namespace torvane::engine {

class GameObject;
class Transform;
class TemplateBuilder;

/// Finds a prefab's parsed file by name: null when there is no such file; throws SceneFileError
/// when the file is broken.
using PrefabLookup = std::function<std::shared_ptr<const SceneDocument>(const std::string& name)>;

/// A scene or prefab with its prefabs expanded, its overrides applied and every reference resolved:
/// all that creating its objects needs, checked before any object exists.
class SceneTemplate {
 public:
  /// Expands a parsed file. Throws SceneFileError for a missing prefab, a prefab cycle, an override
  /// of an object or component that is not there, or a reference to nothing.
  static std::shared_ptr<const SceneTemplate> Build(std::shared_ptr<const SceneDocument> doc, const PrefabLookup& prefabs);

  /// Creates the objects in the current world inside a construction bracket, fields set after every
  /// object exists, so references point forward and Awake sees the file's values. Roots go under
  /// parent when one is given. Returns the roots in file order.
  std::vector<GameObject*> Create(Transform* parent = nullptr) const;

  std::size_t objectCount() const { return nodes_.size(); }
  /// Every file the template was built from, the expanded file first.
  const std::vector<std::shared_ptr<const SceneDocument>>& documents() const { return docs_; }

 private:
  friend class TemplateBuilder;

  struct Node {
    const std::string* name = nullptr;  // points into a document the template keeps
    Tag tag = Tag::Untagged;
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::int32_t parent = -1, firstChild = -1, lastChild = -1, next = -1;
    std::int32_t firstComponent = -1, lastComponent = -1;
  };
  struct Comp {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::int32_t next = -1;
  };
  /// One field write of the second pass.
  struct Apply {
    std::uint32_t component = 0;
    std::uint32_t order = 0;
    const FieldAssign* assign = nullptr;
    const SceneDocument* doc = nullptr;
    std::uint32_t refBegin = 0, refCount = 0;  // into targets_, in the order of assign->refs
  };
  /// What a reference resolved to: an object, or a component when comp >= 0.
  struct Target {
    std::int32_t node = -1;
    std::int32_t comp = -1;
  };

  std::vector<Node> nodes_;  // parents before children, siblings in order
  std::vector<Comp> comps_;
  std::vector<Apply> applies_;
  std::vector<Target> targets_;
  std::int32_t firstRoot_ = -1, lastRoot_ = -1;
  std::vector<std::shared_ptr<const SceneDocument>> docs_;
};

}  // namespace torvane::engine
