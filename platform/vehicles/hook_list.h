#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/object.h"

namespace torvane::platform {

/// Callbacks that a companion component registers on a vehicle part. Each belongs to an owner
/// object and is dropped once the owner is destroyed, so a companion that forgets to remove its
/// hook never has it called on a dead object. Calling allocates nothing, and hooks may add or
/// remove hooks while they run (added ones wait for the next call).
template <class... A>
class HookList {
 public:
  using Fn = std::function<void(A...)>;

  /// Adds `fn` for as long as `owner` lives; returns an id for Remove (0 for an empty function).
  int Add(const engine::Object& owner, Fn fn) {
    if (!fn) return 0;
    entries_.push_back(std::make_unique<Entry>(Entry{++lastId_, owner.id(), std::move(fn), false}));
    return lastId_;
  }
  void Remove(int id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    Compact();
  }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  void Invoke(A... args) {
    ++depth_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Entry& e = *entries_[i];  // entries are heap-held: a hook that adds hooks moves only pointers
      if (e.removed) continue;
      if (!engine::Object::Resolve(e.owner)) {
        e.removed = true;
        continue;
      }
      e.fn(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    engine::ObjectId owner;
    Fn fn;
    bool removed;
  };
  void Compact() {
    if (depth_ == 0) std::erase_if(entries_, [](const auto& e) { return e->removed; });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  int lastId_ = 0;
  int depth_ = 0;
};

}  // namespace torvane::platform
