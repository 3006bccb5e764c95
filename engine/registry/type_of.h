#pragma once

namespace torvane::engine {

struct TypeInfo;

template <class T>
struct TypeSlot {
  static inline const TypeInfo* info = nullptr;
};

/// The registered type of a C++ class, or null. (What a type holds: engine/registry/type_info.h.)
template <class T>
const TypeInfo* TypeOf() {
  return TypeSlot<T>::info;
}

}  // namespace torvane::engine
