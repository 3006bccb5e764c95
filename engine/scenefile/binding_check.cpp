/*
 * Looks up names that field values hold as plain strings in the type registry and the animation
 * timelines, and returns the first mismatch as a message. BindingProblem picks out the fields that
 * bind by name and hands each operation name to OperationNameProblem. That returns a bare reason,
 * which the caller wraps with the list position or event time. An empty optional means no problem
 * was found, which is also the answer for fields that bind no names.
 */
#include "engine/scenefile/binding_check.h"

#include <fmt/format.h>

#include "engine/anim/animation_timelines.h"

namespace torvane::engine {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsListOfStrings(const FieldType& t) { return t.kind == FieldKind::List && t.element && t.element->kind == FieldKind::String; }

}  // namespace

std::optional<std::string> OperationNameProblem(const std::string& name, bool qualified) {
  // Accepted before any registry lookup, so it passes in both modes whether or not a class of that
  // name is registered.
  if (name == "GameObject.SetActive") return std::nullopt;
  const auto dot = name.find('.');
  if (dot == std::string::npos) {
    if (qualified) return fmt::format("\"{}\" is not of the form ComponentType.Operation", name);
    for (const TypeInfo* t : TypeRegistry::Get().All())
      if (t->FindOp(name)) return std::nullopt;
    return fmt::format("no registered class has an operation named {}", name);
  }
  // The first dot splits the name: "Door.Open.Now" gives type "Door" and operation "Open.Now".
  const std::string typeName = name.substr(0, dot), op = name.substr(dot + 1);
  const TypeInfo* t = TypeRegistry::Get().Find(typeName);
  if (!t) return fmt::format("there is no component class named {}", typeName);
  if (!t->FindOp(op)) return fmt::format("{} has no operation named {}", typeName, op);
  return std::nullopt;
}

std::optional<std::string> BindingProblem(const TypeInfo& type, const FieldInfo& field, const Value& value) {
  if (EndsWith(field.name, "Methods") && IsListOfStrings(field.type) && value.is<ValueList>()) {
    const auto& list = value.as<ValueList>();
    for (std::size_t i = 0; i < list.size(); ++i) {
      // Skipped elements still advance i, so the message gives the position in the whole list.
      if (!list[i].is<std::string>()) continue;
      const std::string& name = list[i].as<std::string>();
      if (auto problem = OperationNameProblem(name, true)) return fmt::format("listener {} \"{}\": {}", i, name, *problem);
    }
  }
  // An empty controller name counts as no binding and passes.
  if (type.name == "Animator" && field.name == "controller" && value.is<std::string>() && !value.as<std::string>().empty()) {
    const std::string& name = value.as<std::string>();
    if (!AnimationTimelines::Exists(name)) return fmt::format("there is no animation timeline named {}", name);
    if (const auto timeline = AnimationTimelines::Find(name))
      for (const auto& e : timeline->events)
        if (auto problem = OperationNameProblem(e.function, false))
          return fmt::format("timeline {} event at {} s \"{}\": {}", name, e.time, e.function, *problem);
  }
  return std::nullopt;
}

}  // namespace torvane::engine
