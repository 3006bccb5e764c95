#pragma once
#include "engine/scene/world.h"

namespace torvane::engine {

/// One instance of T for each World, owned by that world (World::OwnedSystem) and destroyed with
/// it. T is constructed from a World&; its destructor may still reach the world, whose objects are gone.
template <class T>
class PerWorld {
 public:
  /// The instance of `world`, created now if it has none.
  static T& Get(World& world) { return world.OwnedSystem<T>(); }
  /// The instance of `world`, or null when none has been created.
  static T* Find(const World& world) { return world.FindOwnedSystem<T>(); }
};

}  // namespace torvane::engine
