#pragma once
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/world.h"

namespace torvane::engine {

/// One instance of T for each World, created on first use and destroyed with its world.
/// T is constructed from a World& and must not call into the world from its destructor
/// (it runs while the world's members are being torn down).
template <class T>
class PerWorld {
 public:
  /// The instance of `world`, created now if it has none.
  static T& Get(World& world) {
    if (T* t = Find(world)) return *t;
    auto owner = std::make_shared<Owner>(world);
    T& made = *owner->instance;
    // The world keeps no systems of its own; a listener's capture is the one thing it destroys
    // with itself, so it carries the instance's lifetime. The listener does nothing when called.
    world.OnUnloadUnusedAssets([owner] {});
    return made;
  }
  /// The instance of `world`, or null when none has been created.
  static T* Find(const World& world) {
    for (const auto& [w, t] : Entries())
      if (w == &world) return t;
    return nullptr;
  }

 private:
  struct Owner {
    explicit Owner(World& w) : world(&w), instance(std::make_unique<T>(w)) { Entries().emplace_back(world, instance.get()); }
    ~Owner() {
      auto& e = Entries();
      e.erase(std::remove_if(e.begin(), e.end(), [this](const auto& p) { return p.first == world; }), e.end());
      instance.reset();
    }
    World* world;
    std::unique_ptr<T> instance;
  };
  // Leaked on purpose: worlds destroyed during static destruction still find it.
  static std::vector<std::pair<const World*, T*>>& Entries() {
    static auto* entries = new std::vector<std::pair<const World*, T*>>();
    return *entries;
  }
};

}  // namespace torvane::engine
