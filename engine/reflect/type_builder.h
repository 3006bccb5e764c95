#pragma once
#include <string>
#include <type_traits>

#include "engine/reflect/field_traits.h"

namespace torvane::engine {

// Complete in engine/core/run_value.h, which a class with class-wide values includes already.
template <class T>
class RunValue;
template <class H>
class RunHandle;

/// Declares a component class's fields and operations; used once per class from its
/// registration function.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeInfo& info() { return info_; }

  /// Inherits the fields and operations of a registered base class.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.lazyBase = [] { return TypeOf<B>(); };
    return *this;
  }

  template <class F>
  TypeBuilder& Field(std::string name, F T::*member) {
    info_.fields.push_back({std::move(name), FieldTraits<F>::Type(),
                            [member](const Component& c) { return FieldTraits<F>::Get(static_cast<const T&>(c).*member); },
                            [member](Component& c, const Value& v, std::string& e) {
                              return FieldTraits<F>::Set(static_cast<T&>(c).*member, v, e);
                            }});
    return *this;
  }

  /// A field read and written through accessors (clamping, side effects).
  template <class F>
  TypeBuilder& Property(std::string name, F (T::*getter)() const, void (T::*setter)(F)) {
    info_.fields.push_back({std::move(name), FieldTraits<F>::Type(),
                            [getter](const Component& c) { return FieldTraits<F>::Get((static_cast<const T&>(c).*getter)()); },
                            [setter](Component& c, const Value& v, std::string& e) {
                              F tmp{};
                              if (!FieldTraits<F>::Set(tmp, v, e)) return false;
                              (static_cast<T&>(c).*setter)(tmp);
                              return true;
                            }});
    return *this;
  }

  template <class E>
  TypeBuilder& Enum(std::string name, E T::*member, std::vector<std::string> names) {
    FieldType t{FieldKind::Enum};
    t.enumNames = names;
    info_.fields.push_back({std::move(name), t,
                            [member](const Component& c) { return EnumTraits<E>::Get(static_cast<const T&>(c).*member); },
                            [member, names](Component& c, const Value& v, std::string& e) {
                              return EnumTraits<E>::Set(static_cast<T&>(c).*member, v, names, e);
                            }});
    return *this;
  }

  TypeBuilder& Op(std::string name, void (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  /// An operation whose result the caller drops (a press that says whether it acted).
  template <class R>
    requires(!std::is_void_v<R>)
  TypeBuilder& Op(std::string name, R (T::*fn)()) {
    info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Value&) { (void)(static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& Op(std::string name, void (T::*fn)(A)) {
    using P = std::remove_cvref_t<A>;
    OpInfo op{std::move(name), ArgKindOf<P>(), {}};
    op.call = [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(ArgFrom<P>(v)); };
    info_.ops.push_back(std::move(op));
    return *this;
  }

  /// A class-wide value, such as a static field shared by every scene.
  template <class F>
  TypeBuilder& Static(std::string name, F* variable) {
    info_.statics.push_back({std::move(name), FieldTraits<F>::Type(), [variable] { return FieldTraits<F>::Get(*variable); },
                             [variable](const Value& v, std::string& e) { return FieldTraits<F>::Set(*variable, v, e); }});
    return *this;
  }
  /// A class-wide value that lives for one run.
  template <class F>
  TypeBuilder& Static(std::string name, RunValue<F>* variable) {
    info_.statics.push_back({std::move(name), FieldTraits<F>::Type(), [variable] { return FieldTraits<F>::Get(variable->value()); },
                             [variable](const Value& v, std::string& e) { return FieldTraits<F>::Set(variable->value(), v, e); }});
    return *this;
  }
  /// A class-wide instance reference; reads and writes the handle it holds.
  template <class F>
  TypeBuilder& Static(std::string name, RunHandle<F>* variable) {
    info_.statics.push_back({std::move(name), FieldTraits<F>::Type(), [variable] { return FieldTraits<F>::Get(variable->handle()); },
                             [variable](const Value& v, std::string& e) { return FieldTraits<F>::Set(variable->handle(), v, e); }});
    return *this;
  }
  /// A class-wide value behind accessors.
  template <class F>
  TypeBuilder& Static(std::string name, F (*getter)(), void (*setter)(F)) {
    info_.statics.push_back({std::move(name), FieldTraits<F>::Type(), [getter] { return FieldTraits<F>::Get(getter()); },
                             [setter](const Value& v, std::string& e) {
                               F tmp{};
                               if (!FieldTraits<F>::Set(tmp, v, e)) return false;
                               setter(tmp);
                               return true;
                             }});
    return *this;
  }

  /// The class-wide instance reference (`instance`, `Instance`, ...): readable and settable by
  /// name, and the live instance that scenarios and tools reach for the class.
  template <class C>
  TypeBuilder& ClassWideInstance(std::string name, RunHandle<Ref<C>>* handle) {
    Static(std::move(name), handle);
    info_.instance = [handle]() -> Component* { return handle->get(); };
    return *this;
  }

  /// The class-wide instance reference the class keeps, for scenarios and tools.
  TypeBuilder& Instance(Component* (*get)()) {
    info_.instance = get;
    return *this;
  }

 private:
  template <class P>
  static constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<P, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<P>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<P>) return ArgKind::Float;
    else {
      static_assert(std::is_same_v<P, std::string>, "operations take no argument or one int, float, bool or string");
      return ArgKind::String;
    }
  }
  template <class P>
  static P ArgFrom(const Value& v) {
    if constexpr (std::is_same_v<P, bool>) return v.is<bool>() && v.as<bool>();
    else if constexpr (std::is_integral_v<P>) return v.is<std::int64_t>() ? static_cast<P>(v.as<std::int64_t>()) : P{};
    else if constexpr (std::is_floating_point_v<P>) {
      double d = 0;
      v.ToNumber(d);
      return static_cast<P>(d);
    } else return v.is<std::string>() ? v.as<std::string>() : std::string();
  }

  TypeInfo& info_;
};

/// Registers component class T under `name`; T::Register(TypeBuilder<T>&) declares its members.
/// Call from a static initialiser in T's source file.
template <class T>
bool RegisterComponent(std::string name) {
  TypeInfo& info = TypeRegistry::Get().Add(std::move(name));
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  info.frameCallbacks = FrameCallbacksOf<T>();
  TypeSlot<T>::info = &info;
  TypeBuilder<T> b(info);
  T::Register(b);
  return true;
}

}  // namespace torvane::engine
