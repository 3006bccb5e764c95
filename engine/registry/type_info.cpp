/*
 * Answers questions about component classes by name and by ancestry. Registration fills the
 * TypeInfo that TypeRegistry::Add hands out, and later lookups climb from a class through its
 * bases, resolving each one through base() as they go. A base that is not registered yet resolves
 * to null, so the climb ends there and its members are not found.
 */
#include "engine/registry/type_info.h"

#include "engine/log/log.h"

namespace torvane::engine {

std::string FieldType::Describe() const {
  switch (kind) {
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::Bool: return "true or false";
    case FieldKind::String: return "a string";
    case FieldKind::Vec2: return "a 2-vector";
    case FieldKind::Vec3: return "a 3-vector";
    case FieldKind::Vec4: return "a 4-vector";
    case FieldKind::Quat: return "a rotation";
    case FieldKind::Color: return "a colour";
    case FieldKind::Enum: return "an enum name";
    case FieldKind::ObjectRef: return "an object reference";
    case FieldKind::ComponentRef: {
      const TypeInfo* t = ResolvedRefType();
      return "a reference to " + (t ? t->name : std::string("a component"));
    }
    // Recurses into the element type: a list of Int reads "a list of an integer".
    case FieldKind::List: return "a list of " + (element ? element->Describe() : std::string("values"));
  }
  return "a value";
}

// Searches the class itself before its bases, so a redeclared name hides the inherited field.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& o : t->ops)
      if (o.name == n) return &o;
  return nullptr;
}

const StaticFieldInfo* TypeInfo::FindStatic(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base())
    for (const auto& s : t->statics)
      if (s.name == n) return &s;
  return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base())
    if (t == &other) return true;
  return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const FieldInfo*> out;
  // Unlike FindField, this keeps both entries when a derived class redeclares a base field's name.
  if (const TypeInfo* b = base()) out = b->AllFields();
  for (const auto& f : fields) out.push_back(&f);
  return out;
}

TypeRegistry& TypeRegistry::Get() {
  // Built on the first call, so static initialisers in other source files can register in whatever
  // order they run.
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Add(std::string name) {
  auto& slot = types_[name];
  if (slot) Log::Errorf("component class {} registered twice; the later registration wins", name);
  slot = std::make_unique<TypeInfo>();
  // Moved only now, because the map lookup and the log message above both need the name.
  slot->name = std::move(name);
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& [_, t] : types_) out.push_back(t.get());
  return out;
}

}  // namespace torvane::engine
