/*
 * Turns the JSON text of a scene or prefab into a SceneDocument, checking keys, value types,
 * ranges and component types as it goes. Parse builds the JSON tree, and a Parser walks it
 * recursively, writing specs straight into the document. Object entries get a place, a parent
 * index with a label, from which error messages rebuild a path such as /Canvas/Button. Value
 * converters throw BadValue with the reason alone, and the callers that know the key and the place
 * turn it into a SceneFileError. References between objects are only collected as paths here and
 * not looked up.
 */
#include "engine/scenefile/scene_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/scene/project_tags.h"
#include "engine/scenefile/binding_check.h"
#include "engine/scenefile/json_tree.h"

namespace torvane::engine {
namespace {

constexpr int kMaxLayer = 31;

/// A value that does not fit its field; the caller adds where it was.
struct BadValue {
  std::string why;
};

// True for an empty array, so callers test the size as well.
bool AllNumbers(JsonValue j) {
  return std::all_of(j.begin(), j.end(), [](JsonValue e) { return e.isNumber(); });
}

/// A number as the float every numeric field holds; one beyond a float's range would load as infinity.
float FloatOf(JsonValue e) {
  const double d = e.number();
  // Tested on the double, before narrowing: 1e39 is finite here but above the largest float, about
  // 3.4e38, and is refused. A tiny number such as 1e-50 passes and becomes 0.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
    throw BadValue{"number out of range: " + e.Show()};
  return static_cast<float>(d);
}

template <int N>
glm::vec<N, float> Numbers(JsonValue j, const char* shape) {
  // The exact size has to be settled before the loop below, which uses the element count to index
  // the vector.
  if (!j.isArray() || j.size() != N || !AllNumbers(j)) throw BadValue{fmt::format("expected {}, got {}", shape, j.Show())};
  glm::vec<N, float> v;
  int i = 0;
  for (JsonValue e : j) v[i++] = FloatOf(e);
  return v;
}

/// The rule scene files use for the file names of their prefabs.
bool ValidPrefabName(std::string_view n) {
  return !n.empty() && n.find_first_of("/\\") == std::string_view::npos && n != "." && n != "..";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Array components are taken as they are, with no clamping to 0..1, while hex pairs are divided by
// 255. Alpha stays 1 when the array has three numbers or the string six digits.
Color ParseColor(JsonValue j) {
  const auto bad = [&] { return BadValue{"expected [r, g, b, a] or \"#rrggbb\" or \"#rrggbbaa\", got " + j.Show()}; };
  if (j.isArray()) {
    if ((j.size() != 3 && j.size() != 4) || !AllNumbers(j)) throw bad();
    float c[4] = {1, 1, 1, 1};
    int i = 0;
    for (JsonValue e : j) c[i++] = FloatOf(e);
    return {c[0], c[1], c[2], c[3]};
  }
  if (!j.isString()) throw bad();
  const std::string_view s = j.string();
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') throw bad();
  float c[4] = {1, 1, 1, 1};
  // Round i reads characters 1+2i and 2+2i, so 7 characters give three rounds and 9 give four.
  // "#ff8000" becomes 1, 128/255 (about 0.502) and 0. The lengths allowed above are odd, so the
  // second digit of a pair is always there.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
    if (hi < 0 || lo < 0) throw bad();
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

class Parser {
 public:
  explicit Parser(SceneDocument& doc) : doc_(doc) {}

  void Scene(JsonValue root) {
    if (!root.isObject()) Fail("", "expected an object with \"objects\"");
    JsonValue objects;
    // Walks the keys instead of looking up the known ones, so that a misspelt key is reported and
    // not silently ignored.
    for (JsonValue value : root) {
      const std::string_view key = value.key();
      if (key == "scene") CheckOwnName(value, "scene");
      else if (key == "generator") CheckGenerator(value);
      else if (key == "objects") objects = value;
      else Fail("", fmt::format("unknown key \"{}\"", key));
    }
    if (!objects) Fail("", "missing \"objects\"");
    if (!objects.isArray()) Fail("", "\"objects\" must be a list of objects");
    // Sized once, before the loop, so the element handed to Object by reference does not move
    // while its nested entries are filled in.
    doc_.objects.resize(objects.size());
    std::size_t i = 0;
    for (JsonValue o : objects) {
      Object(o, Place::kNone, i, false, 1, doc_.objects[i]);
      ++i;
    }
  }

  void Prefab(JsonValue root) {
    if (!root.isObject()) Fail("", "expected an object with \"root\"");
    JsonValue rootEntry;
    for (JsonValue value : root) {
      const std::string_view key = value.key();
      if (key == "prefab") CheckOwnName(value, "prefab");
      else if (key == "generator") CheckGenerator(value);
      else if (key == "root") rootEntry = value;
      else Fail("", fmt::format("unknown key \"{}\"", key));
    }
    if (!rootEntry) Fail("", "missing \"root\"");
    doc_.objects.resize(1);
    // The root gets an empty label, which Path leaves out: the root itself reads "/", and its
    // child Door reads "/Door".
    Object(rootEntry, Place::kNone, 0, true, 1, doc_.objects[0]);
  }

 private:
  [[noreturn]] void Fail(std::string_view where, std::string_view what) const {
    if (where.empty()) throw SceneFileError(fmt::format("{}: {}", doc_.display, what));
    throw SceneFileError(fmt::format("{}: {}: {}", doc_.display, where, what));
  }
  [[noreturn]] void Fail(std::uint32_t place, std::string_view what) const { Fail(doc_.Path(place), what); }

  /// The path of an entry that has no place yet: "/Canvas/[2]".
  std::string EntryPath(std::uint32_t parent, std::size_t index) const {
    // Path gives "/" for a prefab root, which would double the slash. With this test its third
    // child reads "/[2]", as a third top-level scene entry does.
    const std::string up = parent == Place::kNone ? std::string() : doc_.Path(parent);
    return fmt::format("{}/[{}]", up == "/" ? "" : up, index);
  }

  // The script that writes the file; the game reads nothing from it.
  void CheckGenerator(JsonValue value) const {
    if (!value.isString()) Fail("", "\"generator\" must be a string (the script that writes this file)");
  }

  // The key may be left out, but when present it must equal the name the file was loaded under,
  // which catches a file copied or renamed without editing it.
  void CheckOwnName(JsonValue value, const char* key) const {
    if (!value.isString()) Fail("", fmt::format("\"{}\" must be a string", key));
    if (value.string() != doc_.name)
      Fail("", fmt::format("\"{}\" is \"{}\" but the file is named {}", key, value.string(), doc_.name));
  }

  void Object(JsonValue j, std::uint32_t parent, std::size_t index, bool prefabRoot, int depth, ObjectSpec& out) {
    // Top-level entries have depth 1, so exactly kMaxDepth levels are accepted. The limit also
    // bounds the recursion of this method.
    if (depth > SceneParser::kMaxDepth)
      Fail(EntryPath(parent, index), fmt::format("objects nest deeper than {} levels", SceneParser::kMaxDepth));
    if (!j.isObject()) Fail(EntryPath(parent, index), "expected an object entry, got " + j.Show());
    // The label is the name, else the prefab's name, else the index, as in "[2]". A name
    // containing a slash would read as two levels, so it falls back to the index too, and Prop
    // then rejects the name under that path. The place has to exist before the settings are read,
    // since their errors refer to it.
    std::string label;
    JsonValue prefab = j.Find("prefab");
    if (prefab.isString()) label = std::string(prefab.string());
    if (JsonValue name = j.Find("name"); name.isString()) label = std::string(name.string());
    if (label.empty() || label.find('/') != std::string::npos) label = fmt::format("[{}]", index);
    const std::uint32_t place = NewPlace(parent, prefabRoot ? std::string() : std::move(label));
    out.place = place;
    // Settled before the key loop, because "overrides" is accepted only for a prefab instance and
    // may stand ahead of "prefab" in the file.
    if (prefab) {
      if (!prefab.isString() || prefab.string().empty()) Fail(place, "prefab: expected a prefab name, got " + prefab.Show());
      if (!ValidPrefabName(prefab.string()))
        Fail(place, fmt::format("prefab: invalid prefab name {} (a file name under prefabs/, without a path)", prefab.Show()));
      out.prefab = std::string(prefab.string());
    }

    // Nested parts are set aside and parsed after the loop in a fixed order, so places are
    // numbered the same way whatever order these three keys have in the file.
    JsonValue components, children, overrides;
    for (JsonValue value : j) {
      const std::string_view key = value.key();
      if (key == "prefab") continue;
      if (Prop(key, value, place, out.props)) continue;
      if (key == "components") components = value;
      else if (key == "children") children = value;
      else if (key == "overrides" && !out.prefab.empty()) overrides = value;
      else Fail(place, fmt::format("unknown key \"{}\"", key));
    }
    // A prefab instance may leave out its name; a plain object may not.
    if (out.prefab.empty() && !out.props.name) Fail(place, "name: missing");

    if (overrides) Overrides(overrides, out);
    if (components) {
      if (!components.isArray()) Fail(place, "components: expected a list, got " + components.Show());
      out.components.resize(components.size());
      std::size_t i = 0;
      for (JsonValue c : components) NewComponent(c, place, out.components[i++]);
    }
    if (children) {
      if (!children.isArray()) Fail(place, "children: expected a list, got " + children.Show());
      out.children.resize(children.size());
      std::size_t i = 0;
      for (JsonValue c : children) {
        Object(c, place, i, false, depth + 1, out.children[i]);
        ++i;
      }
    }
  }

  /// Reads one object setting; false when the key is not one.
  bool Prop(std::string_view key, JsonValue value, std::uint32_t where, ObjectProps& props) {
    try {
      if (key == "name") {
        if (!value.isString() || value.string().empty()) throw BadValue{"expected a non-empty string, got " + value.Show()};
        if (value.string().find('/') != std::string_view::npos)
          throw BadValue{fmt::format("\"{}\" contains '/', which paths use", value.string())};
        props.name = std::string(value.string());
      } else if (key == "tag") {
        if (!value.isString()) throw BadValue{"expected a tag name, got " + value.Show()};
        auto tag = TagFromName(value.string());
        if (!tag) throw BadValue{"unknown tag " + value.Show()};
        props.tag = *tag;
      } else if (key == "layer") {
        if (!value.isInteger() || value.integer() < 0 || value.integer() > kMaxLayer)
          throw BadValue{fmt::format("expected a layer number 0..{}, got {}", kMaxLayer, value.Show())};
        props.layer = static_cast<int>(value.integer());
      } else if (key == "active") {
        if (!value.isBool()) throw BadValue{"expected true or false, got " + value.Show()};
        props.active = value.boolean();
      } else if (key == "position") {
        props.position = Numbers<3>(value, "[x, y, z]");
      } else if (key == "rotation") {
        props.rotation = QuatFromEuler(Numbers<3>(value, "Euler angles [x, y, z] in degrees"));
      } else if (key == "scale") {
        // A single number applies to all three axes: 2 gives (2, 2, 2).
        props.scale = value.isNumber() ? Vec3(FloatOf(value)) : Numbers<3>(value, "[x, y, z] or a number");
      } else {
        // Only an unknown key gets here. A known key with a bad value throws, so callers can go on
        // to try the key as something else.
        return false;
      }
    } catch (const BadValue& e) {
      Fail(where, fmt::format("{}: {}", key, e.why));
    }
    return true;
  }

  // Specs store the address of the returned entry, so registry entries must outlive the documents
  // that mention them.
  const TypeInfo& Type(JsonValue name, std::uint32_t where) const {
    if (!name.isString()) Fail(where, "type: expected a component type name, got " + name.Show());
    const TypeInfo* t = TypeRegistry::Get().Find(name.string());
    if (!t) Fail(where, "unknown component type " + name.Show());
    return *t;
  }

  void NewComponent(JsonValue j, std::uint32_t where, ComponentSpec& out) {
    // A bare type name is the short form of an entry with only "type": no fields are assigned and
    // enabled keeps its default.
    if (j.isString()) {
      out.type = &Type(j, where);
    } else {
      if (!j.isObject()) Fail(where, "components: expected a type name or {\"type\": ...}, got " + j.Show());
      // Looked up ahead of the loop, because fields can be resolved only against a known type and
      // may come before "type" in the file.
      JsonValue type = j.Find("type");
      if (!type) Fail(where, "components: an entry has no \"type\"");
      out.type = &Type(type, where);
      for (JsonValue value : j) {
        const std::string_view key = value.key();
        if (key == "type") continue;
        if (key == "enabled") {
          if (!value.isBool()) Fail(where, fmt::format("{}.enabled: expected true or false, got {}", out.type->name, value.Show()));
          out.enabled = value.boolean();
        } else if (key == "fields") {
          if (!value.isObject()) Fail(where, fmt::format("{}.fields: expected an object, got {}", out.type->name, value.Show()));
          out.fields.reserve(value.size());
          for (JsonValue field : value) Field(*out.type, field.key(), field, where, out.fields);
        } else {
          Fail(where, fmt::format("{}: unknown key \"{}\"", out.type->name, key));
        }
      }
    }
    // Needed here because this entry asks for a new component. Overrides makes no such test, so it
    // accepts a type without a create function.
    if (!out.type->create) Fail(where, fmt::format("component type {} cannot be created", out.type->name));
  }

  // Keys are paths relative to the instance, with slashes at both ends ignored: "/Door/Handle/"
  // equals "Door/Handle", while "" and "/" mean the instance's own object. A longer path becomes
  // one label under the instance, so errors read /Gate/Door/Handle for an instance called Gate.
  void Overrides(JsonValue j, ObjectSpec& instance) {
    if (!j.isObject()) Fail(instance.place, "overrides: expected an object of paths, got " + j.Show());
    instance.overrides.reserve(j.size());
    for (JsonValue entry : j) {
      OverrideSpec& o = instance.overrides.emplace_back();
      std::string_view p = entry.key();
      while (!p.empty() && p.front() == '/') p.remove_prefix(1);
      while (!p.empty() && p.back() == '/') p.remove_suffix(1);
      o.path = std::string(p);
      o.place = o.path.empty() ? instance.place : NewPlace(instance.place, o.path);
      if (!entry.isObject()) Fail(o.place, "overrides: expected an object, got " + entry.Show());
      const std::uint32_t place = o.place;
      for (JsonValue value : entry) {
        const std::string_view key = value.key();
        // Object settings are tried first, so a key such as "layer" is never taken for a component
        // type.
        if (Prop(key, value, place, o.props)) continue;
        const TypeInfo* t = TypeRegistry::Get().Find(key);
        if (!t) Fail(place, fmt::format("unknown component type \"{}\"", key));
        if (!value.isObject()) Fail(place, fmt::format("{}: expected an object of fields, got {}", key, value.Show()));
        ComponentSpec& c = o.components.emplace_back();
        c.type = t;
        for (JsonValue field : value) {
          // Here the switch stands among the fields, not beside a "fields" object as in a
          // component entry. If the type has a field of its own called "enabled", the key sets
          // that field instead.
          if (field.key() == "enabled" && !t->FindField("enabled")) {
            if (!field.isBool()) Fail(place, fmt::format("{}.enabled: expected true or false, got {}", t->name, field.Show()));
            c.enabled = field.boolean();
            continue;
          }
          Field(*t, field.key(), field, place, c.fields);
        }
      }
    }
  }

  // Places are only appended and are referred to by index, which stays valid when the vector
  // grows. A parent is added before its children, so parent indices always decrease on the way up
  // and the walk in Path ends.
  std::uint32_t NewPlace(std::uint32_t parent, std::string label) {
    doc_.places.push_back({parent, std::move(label)});
    return static_cast<std::uint32_t>(doc_.places.size() - 1);
  }

  void Field(const TypeInfo& type, std::string_view name, JsonValue value, std::uint32_t where,
             std::vector<FieldAssign>& out) {
    FieldAssign a;
    a.type = &type;
    a.place = where;
    // Base fields come first in AllFields: search from the end so a class's own field shadows its base's.
    const auto& all = AllFields(type);
    for (std::size_t i = all.size(); i-- > 0;)
      if (all[i]->name == name) {
        a.field = all[i];
        a.order = static_cast<std::uint32_t>(i);
        break;
      }
    if (!a.field) Fail(where, fmt::format("{}.{}: unknown field", type.name, name));
    // The list indices leading to the value being converted. It stays empty for a plain field;
    // Convert extends it inside lists, and references copy it.
    std::vector<std::uint32_t> at;
    try {
      a.value = Convert(value, a.field->type, a.refs, at);
    } catch (const BadValue& e) {
      Fail(where, fmt::format("{}.{}: {}", type.name, name, e.why));
    }
    if (auto problem = BindingProblem(type, *a.field, a.value)) Fail(where, fmt::format("{}.{}: {}", type.name, name, *problem));
    // A field given twice for one component keeps the later value.
    for (auto& existing : out)
      if (existing.field == a.field) {
        // Replaces the whole record, so references collected from the earlier value go with it.
        existing = std::move(a);
        return;
      }
    out.push_back(std::move(a));
  }

  // Keeps one list per type for the parser's lifetime and remembers the last one, as the fields of
  // a component are looked up one after another. lastFields_ may point into the map because
  // unordered_map elements do not move when it rehashes.
  const std::vector<const FieldInfo*>& AllFields(const TypeInfo& type) {
    if (&type == lastType_) return *lastFields_;
    auto [it, fresh] = allFields_.try_emplace(&type);
    if (fresh) it->second = type.AllFields();
    lastType_ = &type;
    lastFields_ = &it->second;
    return it->second;
  }

  Value Convert(JsonValue j, const FieldType& t, std::vector<RefSpec>& refs, std::vector<std::uint32_t>& at) {
    switch (t.kind) {
      case FieldKind::Int: {
        if (!j.isInteger()) throw BadValue{"expected an integer, got " + j.Show()};
        // Large unsigned values are caught first, because one above the signed 64-bit range has no
        // signed equivalent for the test below to judge. 2147483648 already fails here.
        if (j.isUnsigned() && j.unsignedInteger() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
          throw BadValue{"integer out of range: " + j.Show()};
        const auto i = j.integer();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
          throw BadValue{"integer out of range: " + j.Show()};
        return Value(i);
      }
      case FieldKind::Float:
        if (!j.isNumber()) throw BadValue{"expected a number, got " + j.Show()};
        FloatOf(j);  // range check; a double field keeps every digit
        return Value(j.number());
      case FieldKind::Bool:
        if (!j.isBool()) throw BadValue{"expected true or false, got " + j.Show()};
        return Value(j.boolean());
      case FieldKind::String:
        if (!j.isString()) throw BadValue{"expected a string, got " + j.Show()};
        return Value(std::string(j.string()));
      case FieldKind::Vec2: return Value(Vec2(Numbers<2>(j, "[x, y]")));
      case FieldKind::Vec3: return Value(Vec3(Numbers<3>(j, "[x, y, z]")));
      case FieldKind::Vec4: return Value(Vec4(Numbers<4>(j, "[x, y, z, w]")));
      case FieldKind::Quat: return Value(QuatFromEuler(Numbers<3>(j, "Euler angles [x, y, z] in degrees")));
      case FieldKind::Color: return Value(ParseColor(j));
      case FieldKind::Enum: {
        // Both spellings end as an index into this list: with the names Box and Sphere, "Sphere"
        // and 1 each store 1.
        const auto& names = t.enumNames;
        if (j.isString()) {
          auto it = std::find(names.begin(), names.end(), j.string());
          if (it == names.end()) throw BadValue{fmt::format("unknown value {} (one of: {})", j.Show(), fmt::join(names, ", "))};
          return Value(static_cast<std::int64_t>(it - names.begin()));
        }
        if (j.isInteger()) {
          const auto i = j.integer();
          if (i < 0 || i >= static_cast<std::int64_t>(names.size()))
            throw BadValue{fmt::format("enum index out of range 0..{}: {}", names.size() - 1, j.Show())};
          return Value(i);
        }
        throw BadValue{"expected an enum name, got " + j.Show()};
      }
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef: return Reference(j, t, refs, at);
      case FieldKind::List: {
        if (!j.isArray()) throw BadValue{"expected a list, got " + j.Show()};
        ValueList list;
        list.reserve(j.size());
        std::uint32_t i = 0;
        for (JsonValue e : j) {
          // Pushed before the conversion so that a reference inside the element records its full
          // position, outer index first: {0, 2} is item 2 of inner list 0. An exception skips the
          // pop, which does not matter because Field owns the vector and ends the parse.
          at.push_back(i);
          try {
            list.push_back(Convert(e, *t.element, refs, at));
          } catch (const BadValue& bad) {
            // Nested lists add one prefix per level, as in "element 0: element 2: expected a
            // number, got true".
            throw BadValue{fmt::format("element {}: {}", i, bad.why)};
          }
          at.pop_back();
          ++i;
        }
        return Value(std::move(list));
      }
    }
    // Each case above returns or throws, so only a kind without a case gets here.
    throw BadValue{"unsupported field type"};
  }

  Value Reference(JsonValue j, const FieldType& t, std::vector<RefSpec>& refs, const std::vector<std::uint32_t>& at) {
    // Null is a valid value and records no RefSpec, so nothing is left to look up for it.
    if (j.isNull()) return Value{};
    const bool component = t.kind == FieldKind::ComponentRef;
    if (!j.isString() || j.string().empty() || j.string()[0] != '/')
      throw BadValue{fmt::format("expected a path \"/Object/Child{}\" or null, got {}", component ? "[:Type]" : "", j.Show())};
    const std::string_view text = j.string();
    RefSpec r;
    r.at = at;
    r.path = std::string(text);
    const auto colon = text.rfind(':');
    // A colon separates a type only after the last slash: "/Rack:A/Slot" is all path, while
    // "/Rack/Slot:Light" splits into "/Rack/Slot" and Light. A colon in the last name is therefore
    // always read as the separator.
    if (colon != std::string_view::npos && colon > text.rfind('/')) {
      const std::string_view typeName = text.substr(colon + 1);
      r.path = std::string(text.substr(0, colon));
      if (!component) throw BadValue{"an object reference names no component: " + j.Show()};
      r.named = TypeRegistry::Get().Find(typeName);
      if (!r.named) throw BadValue{fmt::format("unknown component type \"{}\" in {}", typeName, j.Show())};
    }
    if (component) {
      // One known type is enough, either the field's class or the one named in the path. When both
      // are known, the named type must pass IsA for the field's class.
      r.want = t.ResolvedRefType();
      if (r.named && r.want && !r.named->IsA(*r.want))
        throw BadValue{fmt::format("{} is not a {}: {}", r.named->name, r.want->name, j.Show())};
      if (!r.named && !r.want) throw BadValue{"the field's class is not registered: name it, \"/Path:Type\""};
    }
    refs.push_back(std::move(r));
    // The value stays empty; the target is carried by the RefSpec just added.
    return Value{};
  }

  SceneDocument& doc_;
  std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> allFields_;
  const TypeInfo* lastType_ = nullptr;
  const std::vector<const FieldInfo*>* lastFields_ = nullptr;
};

}  // namespace

// Collects labels from the place up to the top and then joins them in reverse. An index outside
// places ends the walk, so such a place reads "/".
std::string SceneDocument::Path(std::uint32_t place) const {
  std::vector<const std::string*> labels;
  for (std::uint32_t p = place; p != Place::kNone && p < places.size(); p = places[p].parent)
    if (!places[p].label.empty()) labels.push_back(&places[p].label);
  if (labels.empty()) return "/";
  std::string out;
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    out += '/';
    out += **it;
  }
  return out;
}

SceneDocument SceneParser::Parse(std::string_view text, SceneDocument::Kind kind, std::string name, std::string display) {
  SceneDocument doc;
  doc.kind = kind;
  doc.name = std::move(name);
  doc.display = std::move(display);
  // Applied before the JSON tree is built, and again for text that already passed the file
  // reader's limit, since Parse accepts text from other callers too.
  if (text.size() > kMaxBytes)
    throw SceneFileError(fmt::format("{}: the file is {} bytes, more than the {} a scene file may hold", doc.display,
                                     text.size(), kMaxBytes));
  // Lives only for this call; names, paths and string values are copied into the document, which
  // does not depend on the tree afterwards.
  JsonTree tree;
  std::string error;
  if (!tree.Parse(text, error)) throw SceneFileError(fmt::format("{}: invalid JSON: {}", doc.display, error));
  // Fills doc through a reference. If it throws, the half-filled document is destroyed on the way
  // out and the caller never sees it.
  Parser parser(doc);
  if (kind == SceneDocument::Kind::Scene) parser.Scene(tree.root());
  else parser.Prefab(tree.root());
  return doc;
}

}  // namespace torvane::engine
