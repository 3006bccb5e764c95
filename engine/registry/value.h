#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/object_id.h"

namespace torvane::engine {

/// A reference as reflection carries it: the target's id (null when unset).
struct RefValue {
  ObjectId id;
  bool operator==(const RefValue&) const = default;
};

struct Value;
using ValueList = std::vector<Value>;

/// A field value or an operation argument crossing the reflection boundary.
struct Value {
  using Storage = std::variant<std::monostate, std::int64_t, double, bool, std::string, Vec2, Vec3, Vec4, Quat,
                               Color, RefValue, ValueList>;
  Storage v;

  Value() = default;
  Value(int i) : v(std::int64_t{i}) {}  // NOLINT
  Value(std::int64_t i) : v(i) {}       // NOLINT
  Value(double d) : v(d) {}             // NOLINT
  Value(float f) : v(double{f}) {}      // NOLINT
  Value(bool b) : v(b) {}               // NOLINT
  Value(std::string s) : v(std::move(s)) {}  // NOLINT
  Value(const char* s) : v(std::string(s)) {}  // NOLINT
  Value(Vec2 x) : v(x) {}    // NOLINT
  Value(Vec3 x) : v(x) {}    // NOLINT
  Value(Vec4 x) : v(x) {}    // NOLINT
  Value(Quat x) : v(x) {}    // NOLINT
  Value(Color x) : v(x) {}   // NOLINT
  Value(RefValue x) : v(x) {}  // NOLINT
  Value(ValueList x) : v(std::move(x)) {}  // NOLINT

  bool isNull() const { return std::holds_alternative<std::monostate>(v); }
  template <class T>
  bool is() const { return std::holds_alternative<T>(v); }
  template <class T>
  const T& as() const { return std::get<T>(v); }
  /// A number as double, when the value holds an int or a decimal.
  bool ToNumber(double& out) const;
  /// A readable form for messages and scenario output.
  std::string ToString() const;
  friend bool operator==(const Value& a, const Value& b);
};

}  // namespace torvane::engine
