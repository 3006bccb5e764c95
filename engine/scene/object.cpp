/*
 * Hands out slot-and-generation ids and turns them back into pointers. Issue fills a slot and
 * Revoke empties it for reuse; both raise its generation, so Resolve tells a stale id from the
 * current one by comparing generations.
 */
#include "engine/scene/object.h"

#include <vector>

#include "engine/scene/object_table.h"

namespace torvane::engine {

ObjectTable& ObjectTable::Get() {
  static ObjectTable table;
  return table;
}

void ObjectTable::Issue(Object& o) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({nullptr, 0});
  }
  Slot& s = slots_[slot];
  s.object = &o;
  // A new slot is issued as 1, becomes 2 when revoked, and is issued again as 3.
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  o.id_ = {slot, s.generation};
}

void ObjectTable::Revoke(Object& o) {
  if (!o.id_) return;
  Slot& s = slots_[o.id_.slot];
  if (s.object == &o) {
    s.object = nullptr;
    ++s.generation;  // stale handles miss
    if (s.generation == 0) s.generation = 1;
    free_.push_back(o.id_.slot);
  }
  o.id_ = {};
}

Object* ObjectTable::Resolve(ObjectId id) const {
  if (!id || id.slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.slot];
  return s.generation == id.generation ? s.object : nullptr;
}

Object* Object::Resolve(ObjectId id) { return ObjectTable::Get().Resolve(id); }

}  // namespace torvane::engine
