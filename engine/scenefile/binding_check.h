#pragma once
#include <optional>
#include <string>

#include "engine/registry/type_info.h"

namespace torvane::engine {

/// What is wrong with the names a field value binds, or nothing: every listener operation
/// ("<event>Methods" lists: "ComponentType.Operation" or "GameObject.SetActive") and every
/// event of an animator's timeline must name a registered class and one of its operations.
/// Scene files are checked with it as they load, so a misspelt binding never ships silently.
std::optional<std::string> BindingProblem(const TypeInfo& type, const FieldInfo& field, const Value& value);

/// The same check for one operation name as scene data writes it; `qualified` requires the
/// "Type.Operation" form (listeners), otherwise a bare operation of any class is accepted
/// (timeline events call the animated object's own components).
std::optional<std::string> OperationNameProblem(const std::string& name, bool qualified);

}  // namespace torvane::engine
