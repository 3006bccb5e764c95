/*
 * Picks the name for a singleton's object created on demand, with a fallback for a null type.
 */
#include "game/foundation/singleton.h"

#include "engine/reflect/type_builder.h"

#include "engine/registry/type_info.h"

namespace torvane::game::detail {

std::string SingletonObjectName(const engine::TypeInfo* type) { return type ? type->name : std::string("Singleton"); }

}  // namespace torvane::game::detail
