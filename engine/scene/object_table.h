#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/object.h"

namespace torvane::engine {

/// Issues ids with generations and resolves them; process-wide, main thread only.
class ObjectTable {
 public:
  static ObjectTable& Get();
  void Issue(Object& o);
  void Revoke(Object& o);
  Object* Resolve(ObjectId id) const;

 private:
  struct Slot {
    Object* object;
    std::uint32_t generation;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace torvane::engine
