#pragma once

namespace torvane::engine {

/// Declares a component class's fields and operations (engine/reflect/type_builder.h). Component
/// headers name it in their `Register` declaration only, so they stay cheap to include.
template <class T>
class TypeBuilder;

}  // namespace torvane::engine
