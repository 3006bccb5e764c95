/*
 * Converts C++ fields to and from the dynamic Value type, one template specialisation per
 * supported field type. Type describes the field, Get wraps its current content in a Value, and
 * Set checks an incoming Value before assigning it, returning false with a reason in error when it
 * does not fit. Scalars and maths types check the stored kind, references resolve an object id to
 * a live object, and lists hand each element to the traits of the element type, so they nest.
 * Enums stand apart, because their Set also needs the list of names from the caller.
 */
#pragma once
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/registry/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace torvane::engine {

/// How a C++ field type crosses the reflection boundary. Specialised per supported type.
template <class T, class Enable = void>
struct FieldTraits;

namespace detail {
inline bool NumberFrom(const Value& v, double& out, std::string& error, const char* what) {
  if (v.ToNumber(out)) return true;
  error = std::string("expected ") + what + ", got " + v.ToString();
  return false;
}
}  // namespace detail

// Takes integers alone: a Value holding a floating-point number is refused, not rounded.
template <>
struct FieldTraits<int> {
  static FieldType Type() { return {FieldKind::Int}; }
  static Value Get(const int& x) { return Value(x); }
  static bool Set(int& x, const Value& v, std::string& error) {
    if (!v.is<std::int64_t>()) {
      error = "expected an integer, got " + v.ToString();
      return false;
    }
    const auto i = v.as<std::int64_t>();
    // The comparison runs in 64 bits, before the cast, so with a 32-bit int 2147483648 is reported
    // as out of range and does not wrap to a negative number.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
      error = "integer out of range: " + v.ToString();
      return false;
    }
    x = static_cast<int>(i);
    return true;
  }
};

template <>
struct FieldTraits<float> {
  static FieldType Type() { return {FieldKind::Float}; }
  static Value Get(const float& x) { return Value(x); }
  static bool Set(float& x, const Value& v, std::string& error) {
    // Parsing goes into a local double so that the range can be checked before x changes.
    double d;
    if (!detail::NumberFrom(v, d, error, "a number")) return false;
    // 1e300 would become inf: a float field takes only what a float holds.
    if (std::abs(d) > std::numeric_limits<float>::max()) {
      error = "number out of range for a 32-bit float: " + v.ToString();
      return false;
    }
    x = static_cast<float>(d);
    return true;
  }
};

template <>
struct FieldTraits<double> {
  static FieldType Type() { return {FieldKind::Float}; }
  static Value Get(const double& x) { return Value(x); }
  static bool Set(double& x, const Value& v, std::string& error) { return detail::NumberFrom(v, x, error, "a number"); }
};

template <>
struct FieldTraits<bool> {
  static FieldType Type() { return {FieldKind::Bool}; }
  static Value Get(const bool& x) { return Value(x); }
  static bool Set(bool& x, const Value& v, std::string& error) {
    if (!v.is<bool>()) {
      error = "expected true or false, got " + v.ToString();
      return false;
    }
    x = v.as<bool>();
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static FieldType Type() { return {FieldKind::String}; }
  static Value Get(const std::string& x) { return Value(x); }
  static bool Set(std::string& x, const Value& v, std::string& error) {
    if (!v.is<std::string>()) {
      error = "expected a string, got " + v.ToString();
      return false;
    }
    x = v.as<std::string>();
    return true;
  }
};

// Shared body for types that a Value stores directly. V and K must name the same type, since the
// check uses V while the description and the error text use K.
template <class V, FieldKind K>
struct PlainFieldTraits {
  static FieldType Type() { return {K}; }
  static Value Get(const V& x) { return Value(x); }
  static bool Set(V& x, const Value& v, std::string& error) {
    if (!v.is<V>()) {
      error = "expected " + FieldType{K}.Describe() + ", got " + v.ToString();
      return false;
    }
    x = v.as<V>();
    return true;
  }
};
template <>
struct FieldTraits<Vec2> : PlainFieldTraits<Vec2, FieldKind::Vec2> {};
template <>
struct FieldTraits<Vec3> : PlainFieldTraits<Vec3, FieldKind::Vec3> {};
template <>
struct FieldTraits<Vec4> : PlainFieldTraits<Vec4, FieldKind::Vec4> {};
template <>
struct FieldTraits<Quat> : PlainFieldTraits<Quat, FieldKind::Quat> {};
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};

/// A reference to a scene object.
template <>
struct FieldTraits<Ref<GameObject>> {
  static FieldType Type() { return {FieldKind::ObjectRef}; }
  // Testing get() first means a reference without an object is written as a default ObjectId, not
  // as whatever id it still carries.
  static Value Get(const Ref<GameObject>& x) { return Value(RefValue{x.get() ? x.id() : ObjectId{}}); }
  static bool Set(Ref<GameObject>& x, const Value& v, std::string& error) {
    if (v.isNull()) {
      x = nullptr;
      return true;
    }
    if (!v.is<RefValue>()) {
      error = "expected an object reference, got " + v.ToString();
      return false;
    }
    Object* o = Object::Resolve(v.as<RefValue>().id);
    // An id that resolves to nothing empties the field and counts as success, so a reference to a
    // missing object does not make Set fail.
    if (o == nullptr) {
      x = nullptr;
      return true;
    }
    auto* go = dynamic_cast<GameObject*>(o);
    if (go == nullptr) {
      // A reference to a component is accepted too and stands for the object that owns it.
      if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    }
    if (go == nullptr) {
      error = "the reference does not name a scene object";
      return false;
    }
    x = go;
    return true;
  }
};

/// A reference to a component of class C (a reference to an object takes its first C).
template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static FieldType Type() {
    FieldType t{FieldKind::ComponentRef};
    // The lookup sits in a lambda, so TypeOf<C> runs when someone asks for the referenced type,
    // not while this description is being built.
    t.lazyRefType = [] { return TypeOf<C>(); };
    return t;
  }
  static Value Get(const Ref<C>& x) { return Value(RefValue{x.get() ? x.id() : ObjectId{}}); }
  static bool Set(Ref<C>& x, const Value& v, std::string& error) {
    if (v.isNull()) {
      x = nullptr;
      return true;
    }
    if (!v.is<RefValue>()) {
      error = "expected a component reference, got " + v.ToString();
      return false;
    }
    Object* o = Object::Resolve(v.as<RefValue>().id);
    if (o == nullptr) {
      x = nullptr;
      return true;
    }
    // The cast also accepts classes derived from C; a scene object is tried next, through its
    // components.
    C* c = dynamic_cast<C*>(o);
    if (c == nullptr) {
      if (auto* go = dynamic_cast<GameObject*>(o)) c = go->GetComponent<C>();
    }
    if (c == nullptr) {
      // TypeOf can give null, in which case the message falls back to a generic phrase.
      const TypeInfo* t = TypeOf<C>();
      error = "the referenced object has no " + (t ? t->name : std::string("component of the field's type"));
      return false;
    }
    x = c;
    return true;
  }
};

/// Lists of any supported element type.
template <class E>
struct FieldTraits<std::vector<E>> {
  static FieldType Type() {
    FieldType t{FieldKind::List};
    // The element description is built recursively: a vector of vectors of int becomes List of
    // List of Int.
    t.element = std::make_shared<FieldType>(FieldTraits<E>::Type());
    return t;
  }
  static Value Get(const std::vector<E>& x) {
    ValueList out;
    out.reserve(x.size());
    for (const auto& e : x) out.push_back(FieldTraits<E>::Get(e));
    return Value(std::move(out));
  }
  static bool Set(std::vector<E>& x, const Value& v, std::string& error) {
    if (!v.is<ValueList>()) {
      error = "expected a list, got " + v.ToString();
      return false;
    }
    // Elements are converted into a temporary list, so if the third of five is bad, x keeps its
    // old content in full.
    std::vector<E> tmp;
    const auto& list = v.as<ValueList>();
    tmp.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!FieldTraits<E>::Set(tmp[i], list[i], error)) {
        // Each nesting level puts its own zero-based index in front, giving for example "element
        // 1: element 0: expected an integer, got ...".
        error = "element " + std::to_string(i) + ": " + error;
        return false;
      }
    }
    x = std::move(tmp);
    return true;
  }
};

/// Enums declared with their names (see TypeBuilder::Enum) travel as ints.
template <class E>
struct EnumTraits {
  static Value Get(const E& x) { return Value(static_cast<int>(x)); }
  static bool Set(E& x, const Value& v, const std::vector<std::string>& names, std::string& error) {
    if (v.is<std::string>()) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == v.as<std::string>()) {
          x = static_cast<E>(i);
          return true;
        }
      error = "unknown value " + v.ToString();
      return false;
    }
    if (v.is<std::int64_t>()) {
      const auto i = v.as<std::int64_t>();
      if (i < 0 || i >= static_cast<std::int64_t>(names.size())) {
        error = "enum value out of range: " + v.ToString();
        return false;
      }
      x = static_cast<E>(i);
      return true;
    }
    error = "expected an enum name, got " + v.ToString();
    return false;
  }
};

}  // namespace torvane::engine
