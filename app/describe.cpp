/*
 * Describes registered component classes by building one JSON object per class and then writing it
 * out, either as JSON or as text made from that same object. A game host in scripted mode is
 * started first, because it registers the classes and provides the world in which sample
 * components are created. Field defaults come from such a sample, while class-wide values are read
 * without one. The host must stay alive until the last class has been turned into JSON.
 */
#include "app/describe.h"

#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "app/game_host.h"
#include "engine/registry/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace torvane::app {
namespace {

using engine::ArgKind;
using engine::FieldKind;
using engine::FieldType;
using engine::TypeInfo;
using engine::Value;
using nlohmann::json;

// Calls itself for a list's element, so a list of lists of integers becomes "list<list<int>>". An
// enum with names Low and High becomes "enum(Low|High)".
std::string TypeName(const FieldType& t) {
  switch (t.kind) {
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::Bool: return "bool";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "vec2";
    case FieldKind::Vec3: return "vec3";
    case FieldKind::Vec4: return "vec4";
    case FieldKind::Quat: return "rotation";
    case FieldKind::Color: return "color";
    case FieldKind::Enum: {
      std::string names;
      for (const auto& n : t.enumNames) names += (names.empty() ? "" : "|") + n;
      return "enum(" + names + ")";
    }
    case FieldKind::ObjectRef: return "GameObject";
    case FieldKind::ComponentRef: {
      // A reference whose class cannot be resolved is shown as plain "Component".
      const TypeInfo* r = t.ResolvedRefType();
      return r ? r->name : "Component";
    }
    case FieldKind::List: return "list<" + (t.element ? TypeName(*t.element) : std::string("?")) + ">";
  }
  return "?";
}

std::string ArgName(ArgKind a) {
  switch (a) {
    // The empty name makes the text form print an operation without an argument as "name()".
    case ArgKind::None: return "";
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
  }
  return "?";
}

// Turns a stored value into JSON, going through lists element by element. Vectors, rotations and
// colors become plain number arrays, so only the field's type tells a Vec4 from a color.
json ToJson(const Value& v) {
  return std::visit(
      [](const auto& x) -> json {
        using X = std::decay_t<decltype(x)>;
        // Empty values and references both become null, and PrintText then shows no default for
        // them.
        if constexpr (std::is_same_v<X, std::monostate> || std::is_same_v<X, engine::RefValue>) return nullptr;
        else if constexpr (std::is_same_v<X, std::int64_t> || std::is_same_v<X, double> || std::is_same_v<X, bool> ||
                           std::is_same_v<X, std::string>)
          return x;
        else if constexpr (std::is_same_v<X, engine::ValueList>) {
          json a = json::array();
          for (const auto& e : x) a.push_back(ToJson(e));
          return a;
        } else if constexpr (std::is_same_v<X, engine::Vec2>) return json::array({x.x, x.y});
        else if constexpr (std::is_same_v<X, engine::Vec3>) return json::array({x.x, x.y, x.z});
        else if constexpr (std::is_same_v<X, engine::Vec4> || std::is_same_v<X, engine::Quat>)
          return json::array({x.x, x.y, x.z, x.w});
        else return json::array({x.r, x.g, x.b, x.a});
      },
      v.v);
}

// The keys set here are the ones PrintText reads, so a renamed key must change in both places.
json ClassJson(const TypeInfo& t) {
  json c;
  c["name"] = t.name;
  c["base"] = t.base() ? json(t.base()->name) : json(nullptr);
  // A class without a create function counts as abstract. It gets no sample, and its field
  // defaults are all null.
  c["abstract"] = !t.create;
  // Defaults are read off a fresh instance on an inactive object: it never wakes.
  engine::Component* sample = nullptr;
  if (t.create) {
    engine::GameObject* holder = engine::GameObject::Create("describe " + t.name);
    // Must come before AddComponent, so that the component never joins an active object.
    holder->SetActive(false);
    sample = holder->AddComponent(t);
  }
  // Started as an array so that a class without fields gives [] and not null. The lists below do
  // the same.
  json fields = json::array();
  for (const auto& f : t.fields) {
    json j{{"name", f.name}, {"type", TypeName(f.type)}};
    j["default"] = sample ? ToJson(f.get(*sample)) : json(nullptr);
    fields.push_back(std::move(j));
  }
  c["fields"] = std::move(fields);
  json statics = json::array();
  // The getter takes no object, so abstract classes have their class-wide values too. The values
  // appear only in the JSON output.
  for (const auto& s : t.statics) statics.push_back({{"name", s.name}, {"type", TypeName(s.type)}, {"value", ToJson(s.get())}});
  c["classWide"] = std::move(statics);
  json ops = json::array();
  for (const auto& o : t.ops) ops.push_back({{"name", o.name}, {"argument", ArgName(o.arg)}});
  c["operations"] = std::move(ops);
  c["hasInstance"] = static_cast<bool>(t.instance);
  return c;
}

// The object is const, and nlohmann's operator[] does not add a missing key to a const object, so
// every key read here must be present.
void PrintText(const json& c, std::ostream& out) {
  out << c["name"].get<std::string>();
  if (!c["base"].is_null()) out << " : " << c["base"].get<std::string>();
  if (c["abstract"].get<bool>()) out << "  (abstract)";
  out << "\n";
  for (const auto& f : c["fields"]) {
    out << "  field " << f["name"].get<std::string>() << ": " << f["type"].get<std::string>();
    // dump keeps JSON notation, so a string default appears in quotes and a vector as [0.0,1.0].
    if (!f["default"].is_null()) out << " = " << f["default"].dump();
    out << "\n";
  }
  for (const auto& s : c["classWide"])
    out << "  class-wide " << s["name"].get<std::string>() << ": " << s["type"].get<std::string>() << "\n";
  for (const auto& o : c["operations"])
    out << "  operation " << o["name"].get<std::string>() << "(" << o["argument"].get<std::string>() << ")\n";
}

}  // namespace

// The `json` parameter hides the alias of that name, which is why nlohmann::json is written in
// full in this function.
int Describe(const std::string& className, bool json, const std::filesystem::path& assetsDir, std::ostream& out,
             std::ostream& err) {
  // Constructing a component may read run-wide values, so describe from inside a run.
  HostOptions options;
  // Scripted mode pins the clock to a fixed date, uses scripted services and loads no sounds. With
  // no data folder set, preferences stay in memory and a player's store is not touched.
  options.scripted = true;
  options.assetsDir = assetsDir;
  // Its constructor registers all types, so the registry may be searched only after this line.
  GameHost host(options);
  auto& registry = engine::TypeRegistry::Get();
  std::vector<const TypeInfo*> types;
  if (!className.empty()) {
    const TypeInfo* t = registry.Find(className);
    if (!t) {
      err << "no registered class named " << className << " (torvane --describe lists them)\n";
      return 1;
    }
    types.push_back(t);
  } else {
    types = registry.All();
  }
  nlohmann::json classes = nlohmann::json::array();
  for (const TypeInfo* t : types) classes.push_back(ClassJson(*t));
  if (json) {
    // The "classes" wrapper is there even for a single class, so tools read one shape in both
    // cases.
    out << nlohmann::json{{"classes", classes}}.dump(1) << "\n";
    return 0;
  }
  for (const auto& c : classes) {
    PrintText(c, out);
    out << "\n";
  }
  return 0;
}

}  // namespace torvane::app
