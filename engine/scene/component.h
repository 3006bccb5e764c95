#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/game_object.h"

namespace torvane::engine {

class Collider;
class Routine;
struct Collision;
struct RoutineHandle;

/// A component on a scene object, with the lifecycle callbacks the world calls.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const { return owner_->transform(); }
  /// The registered type, or null for an unregistered (test-only) class.
  const TypeInfo* type() const { return type_; }
  std::string_view TypeName() const;

  bool enabled() const { return enabled_; }
  /// Enabling or disabling runs OnEnable/OnDisable at once when the object is active.
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

  template <class T>
  T* GetComponent() const { return owner_->GetComponent<T>(); }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
  }
  bool CompareTag(Tag t) const { return owner_->CompareTag(t); }

  /// Calls the registered operation `method` after `seconds` of scaled time.
  void Invoke(std::string_view method, double seconds);
  void InvokeRepeating(std::string_view method, double seconds, double repeatRate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;

  /// Runs the routine at once up to its first wait; it then lives on this component.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The base versions mark the component so the frame skips the call from then on.
  virtual void Update() { noUpdate_ = true; }
  virtual void FixedUpdate() { noFixedUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}

  /// Copies field values from another component of the same type (Instantiate).
  virtual void CopyFrom(const Component& other);

 private:
  friend class GameObject;
  friend class World;
  friend void Destroy(GameObject*, double);
  friend void Destroy(Component*, double);
  friend void DontDestroyOnLoad(GameObject*);
  World& OwnWorld() const;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyPending_ = false;
  bool noUpdate_ = false, noFixedUpdate_ = false, noLateUpdate_ = false;
  std::uint8_t frameCallbacks_ = kCallsEveryFrameCallback;  // which frame lists it joins
};

/// The destroy and instantiate operations of the component engines.
void Destroy(GameObject* object, double delaySeconds = 0);
void Destroy(Component* component, double delaySeconds = 0);
/// Marks a root object to survive scene loads; a child is detached to the root first.
void DontDestroyOnLoad(GameObject* object);
/// Clones a subtree; references inside it are remapped to the clones.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);

}  // namespace torvane::engine
