#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/registry/type_info.h"
#include "engine/scene/tag.h"

namespace torvane::engine {

/// A broken scene or prefab file; the message names the file, the object path and the field.
class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A reference written in a file as "/Path/To/Object" or "/Path/To/Object:Type".
struct RefSpec {
  std::vector<std::uint32_t> at;         // position inside list values; empty for a single reference
  std::string path;                      // in a prefab file "/" is the prefab's root
  const TypeInfo* named = nullptr;       // the class after ':', when given
  const TypeInfo* want = nullptr;        // the field's component class; null for object references
};

/// One field value from a file; its references are filled in once the objects exist.
struct FieldAssign {
  const FieldInfo* field = nullptr;
  const TypeInfo* type = nullptr;  // the class the file named
  std::uint32_t order = 0;         // declaration index in the class: fields are written in that order
  std::uint32_t place = 0;         // the object, in SceneDocument::places
  Value value;                     // references hold null until the objects exist
  std::vector<RefSpec> refs;
};

/// A component as a file describes it: new on an object, or an override of an existing one.
struct ComponentSpec {
  const TypeInfo* type = nullptr;
  std::optional<bool> enabled;
  std::vector<FieldAssign> fields;
};

/// The object settings a file may give; unset ones keep their defaults or the prefab's values.
struct ObjectProps {
  std::optional<std::string> name;
  std::optional<Tag> tag;
  std::optional<int> layer;
  std::optional<bool> active;
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
};

/// Changes to one object inside a prefab instance.
struct OverrideSpec {
  std::string path;         // relative to the instance root; empty names the root
  std::uint32_t place = 0;  // the overridden object in the including file, for messages
  ObjectProps props;
  std::vector<ComponentSpec> components;
};

/// An object entry: a plain object, or an instance of a prefab with overrides and additions.
struct ObjectSpec {
  std::uint32_t place = 0;  // the object in its file (SceneDocument::places), for messages
  ObjectProps props;
  std::string prefab;  // non-empty for a prefab instance
  std::vector<OverrideSpec> overrides;
  std::vector<ComponentSpec> components;  // a prefab instance's are added to its root
  std::vector<ObjectSpec> children;       // a prefab instance's are added under its root
};

/// Where an object entry sits in its file. Paths are built from these only for messages, so a
/// deep file costs memory in proportion to its size, not to its depth times its names.
struct Place {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t parent = kNone;
  std::string label;  // the name, "[index]" when unnamed, "" for a prefab's root; an override's path
};

/// A parsed and type-checked scene or prefab file. References and prefabs are resolved later.
struct SceneDocument {
  enum class Kind { Scene, Prefab };
  Kind kind = Kind::Scene;
  std::string name;
  std::string display;              // the file as messages name it: "assets/scenes/MainMenu.scene.json"
  std::vector<ObjectSpec> objects;  // a prefab has exactly one, its root
  std::vector<Place> places;        // every object entry and override, for messages

  /// An object's path in its file: "/Canvas/Play"; "/" for a prefab's root.
  std::string Path(std::uint32_t place) const;
  /// Where a field write is, for messages: "/Canvas/Play: Button.target".
  std::string Where(const FieldAssign& f) const { return Path(f.place) + ": " + f.type->name + "." + f.field->name; }
};

}  // namespace torvane::engine
