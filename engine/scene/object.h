#pragma once
#include <cstddef>
#include <type_traits>

#include "engine/core/object_id.h"

namespace torvane::engine {

/// Base of scene objects and components: anything a handle can name.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ObjectId id() const { return id_; }

  /// The live object with this id, or null once it has been destroyed.
  static Object* Resolve(ObjectId id);

 private:
  friend class ObjectTable;
  ObjectId id_{};
};

/// A handle that reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: null converts implicitly, as with pointers
  Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}  // NOLINT

  template <class U>
    requires std::is_base_of_v<T, U>
  Ref(const Ref<U>& other) : id_(other.id()) {}  // NOLINT

  /// Only for reflection: the caller has checked that id names a T.
  static Ref FromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  T* get() const { return static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }  // NOLINT
  ObjectId id() const { return id_; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  ObjectId id_{};
};

/// A class-wide instance reference of a component class (`instance`, `Instance`, ...): lives
/// for one run and reads as null once its object is destroyed.
/// (Complete in engine/core/run_value.h, which the units that reach the instance include.)
template <class H>
class RunHandle;
template <class T>
using ClassInstance = RunHandle<Ref<T>>;

}  // namespace torvane::engine
