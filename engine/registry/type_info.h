#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry/value.h"
#include "engine/registry/frame_callback.h"
#include "engine/registry/type_of.h"

namespace torvane::engine {

class Component;
class GameObject;
struct TypeInfo;

/// The kinds of value a field can hold.
enum class FieldKind { Int, Float, Bool, String, Vec2, Vec3, Vec4, Quat, Color, Enum, ObjectRef, ComponentRef, List };

/// The full type of a field; lists describe their elements.
struct FieldType {
  FieldType() = default;
  FieldType(FieldKind k) : kind(k) {}  // NOLINT: a kind is a complete type for all but lists and enums
  FieldKind kind = FieldKind::Int;
  std::vector<std::string> enumNames;       // Enum: names by value 0..n-1
  const TypeInfo* refType = nullptr;        // ComponentRef: the component class, once registered
  std::function<const TypeInfo*()> lazyRefType;  // resolved on use: registration order is free
  std::shared_ptr<FieldType> element;       // List
  const TypeInfo* ResolvedRefType() const { return refType ? refType : (lazyRefType ? lazyRefType() : nullptr); }
  std::string Describe() const;
};

/// A reflected field: read and written as Values.
struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<Value(const Component&)> get;
  /// Writes the value; on a type mismatch returns false and says why.
  std::function<bool(Component&, const Value&, std::string& error)> set;
};

/// Argument kinds of reflected operations.
enum class ArgKind { None, Int, Float, Bool, String };

/// A reflected operation: no argument or one int, float, bool or string.
struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Value&)> call;
};

/// A class-wide value (a static field) reachable by name.
struct StaticFieldInfo {
  std::string name;
  FieldType type;
  std::function<Value()> get;
  std::function<bool(const Value&, std::string& error)> set;
};

/// Everything reflection knows of one component class.
struct TypeInfo {
  std::string name;
  std::function<const TypeInfo*()> lazyBase;  // resolved on use: registration order is free
  const TypeInfo* base() const { return lazyBase ? lazyBase() : nullptr; }
  std::function<std::unique_ptr<Component>()> create;  // null for abstract classes
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<StaticFieldInfo> statics;
  /// The class-wide instance, for classes that keep one.
  std::function<Component*()> instance;
  std::function<bool(const Component&)> isInstance;  // dynamic type test
  /// The frame callbacks the class overrides (FrameCallback bits).
  std::uint8_t frameCallbacks = kCallsEveryFrameCallback;

  const FieldInfo* FindField(std::string_view n) const;
  const OpInfo* FindOp(std::string_view n) const;
  const StaticFieldInfo* FindStatic(std::string_view n) const;
  bool IsA(const TypeInfo& other) const;
  /// Fields of the base classes first, then this class's own.
  std::vector<const FieldInfo*> AllFields() const;
};

/// The one registry of component classes.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  TypeInfo& Add(std::string name);
  const TypeInfo* Find(std::string_view name) const;
  std::vector<const TypeInfo*> All() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

}  // namespace torvane::engine
