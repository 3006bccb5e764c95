#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/registry/frame_callback.h"
#include "engine/scene/object.h"
#include "engine/scene/tag.h"

namespace torvane::engine {

class Component;
class GameObject;
class World;
struct TypeInfo;

/// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& deg);

  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetEulerAngles(const Vec3& deg) { SetRotation(QuatFromEuler(deg)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  glm::mat4 localToWorldMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  /// Turns so that forward points at the target.
  void LookAt(const Vec3& target);

  Transform* parent() const;
  /// Re-parents; by default keeps the world pose (as the component engines do).
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const;
  Transform* GetChild(std::size_t index) const;
  /// A descendant by a slash-separated path of child names.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform& other) const;

  /// Grows whenever the world pose may have changed (this object's local pose, an ancestor's, or
  /// the parent itself): two equal readings mean the world pose did not change in between.
  std::uint64_t changeCount() const;
  /// While watched, each change of the world pose is reported to the object's world
  /// (World::TakeMovedWatched), so that whoever mirrors the pose need not poll it. Counted.
  void Watch();
  void Unwatch();

 private:
  /// The world pose is about to change: invalidates the cached poses of this subtree.
  void Moved();
  void MarkDirty();
  /// Brings the cached world pose up to date, and the ancestors' first.
  void Refresh() const;
  const Transform* parentTransform() const;

  GameObject& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // World pose cache. A dirty transform's descendants are all dirty too, so a clean one can be
  // read without looking up the tree, and a change stops walking down at a dirty child.
  mutable glm::mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
  mutable bool dirty_ = true;
  std::uint32_t watchers_ = 0;
  std::uint64_t changeCount_ = 0;
};

/// A scene object: name, tag, layer, activation, transform and an ordered list of components.
class GameObject final : public Object {
 public:
  GameObject(std::string name);
  ~GameObject() override;

  /// Creates a root object in the running world; its components come with AddComponent.
  static GameObject* Create(std::string name);

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Tag tag() const { return tag_; }
  void SetTag(Tag t) { tag_ = t; }
  bool CompareTag(Tag t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Shows or hides the object; callbacks of the subtree run before this returns.
  void SetActive(bool active);

  /// True from Destroy until the end of the frame that removes it.
  bool destroyPending() const { return destroyPending_; }
  bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
  /// The path of names from the root, "/Root/Child".
  std::string Path() const;
  /// The world that holds this object (null before a world adopts it).
  World* world() const { return world_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c), TypeOfOrNull<T>(), FrameCallbacksOf<T>());
    return raw;
  }
  /// Adds a component of a registered type by name; null for an unknown type.
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponent(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(Tag tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(Tag tag);

 private:
  friend class Transform;
  friend class World;
  friend class Component;
  friend void Destroy(GameObject*, double);
  friend void Destroy(Component*, double);
  friend void DontDestroyOnLoad(GameObject*);
  template <class T>
  static const TypeInfo* TypeOfOrNull();
  void Attach(std::unique_ptr<Component> c, const TypeInfo* type, std::uint8_t frameCallbacks);

  std::string name_;
  Tag tag_ = Tag::Untagged;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the world has placed it
  bool destroyPending_ = false;
  bool dontDestroyOnLoad_ = false;
  bool placed_ = false;  // the world has run its activation pass for it
  World* world_ = nullptr;  // the world that adopted it
  double destroyAt_ = -1;
  Transform transform_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace torvane::engine

#include "engine/scene/game_object_inl.h"
