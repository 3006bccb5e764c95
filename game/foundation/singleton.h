#pragma once
#include <string>
#include <type_traits>

#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

namespace torvane::game {

/// Base of the game's first-instance-wins components that can also be created on demand.
///
/// T derives from Singleton<T>. The registered instance is a handle: it is never cleared
/// here, but reads as absent once its object has been destroyed (with its scene), so the
/// next copy to be created registers itself.
///
/// A concrete class registers the scene-settable `dontDestroy` flag in one line:
///   void Foo::Register(engine::TypeBuilder<Foo>& t) { RegisterSingleton(t); t.Op(...); }
template <class T>
class Singleton : public engine::Component {
 public:
  /// The registered live instance; else the first T on an active object of the loaded
  /// scenes; else a T on a new object named after the class. Never null.
  static T* Instance();
  /// The registered live instance, or null; never finds or creates.
  static T* RegisteredInstance() { return m_instance.get(); }

  /// The creation step; a class with its own creation work overrides Awake and runs
  /// `if (!SingletonAwake()) return;` first.
  void Awake() override { SingletonAwake(); }

 protected:
  /// Removes this component's whole object when another live instance is registered and
  /// returns false; otherwise registers this one (and with dontDestroy makes its object a
  /// root that survives scene loads) and returns true.
  bool SingletonAwake();

  /// Declares the `dontDestroy` field and the class-wide instance for reflection.
  static void RegisterSingleton(engine::TypeBuilder<T>& t) {
    t.Field("dontDestroy", static_cast<bool T::*>(&Singleton::dontDestroy));
    t.Instance([]() -> engine::Component* { return RegisteredInstance(); });
  }

 private:
  static inline engine::ClassInstance<T> m_instance;
  /// Scene data: the registered instance survives scene loads.
  bool dontDestroy = false;
};

namespace detail {
/// The class's registered name, or "Singleton" when the class is not registered.
std::string SingletonObjectName(const engine::TypeInfo* type);
}  // namespace detail

template <class T>
T* Singleton<T>::Instance() {
  static_assert(std::is_base_of_v<Singleton<T>, T>, "T must derive from Singleton<T>");
  if (T* live = m_instance.get()) return live;
  if (T* found = engine::FindObjectOfType<T>()) {
    m_instance = found;
    return found;
  }
  engine::GameObject* object = engine::GameObject::Create(detail::SingletonObjectName(engine::TypeOf<T>()));
  T* created = object->AddComponent<T>();
  // Inside a construction bracket Awake is deferred; register now so callers get this one.
  m_instance = created;
  return created;
}

template <class T>
bool Singleton<T>::SingletonAwake() {
  T* self = static_cast<T*>(this);
  if (T* live = m_instance.get(); live && live != self) {
    engine::Destroy(gameObject());
    return false;
  }
  m_instance = self;
  if (dontDestroy) {
    transform().SetParent(nullptr);
    engine::DontDestroyOnLoad(gameObject());
  }
  return true;
}

}  // namespace torvane::game
