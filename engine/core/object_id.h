#pragma once
#include <compare>
#include <cstdint>

namespace torvane::engine {

/// Identity of a scene object or component: a slot and the generation it was issued in.
struct ObjectId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
  explicit operator bool() const { return generation != 0; }
};

}  // namespace torvane::engine
