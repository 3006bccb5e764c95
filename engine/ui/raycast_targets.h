#pragma once
#include <vector>

namespace torvane::engine {

class Graphic;
class World;

/// The interface elements of one world that may catch the pointer: every Graphic enabled on an
/// active object, listed from OnEnable to OnDisable, so a pointer query reads one short list
/// instead of walking every object and testing every component.
class RaycastTargets {
 public:
  explicit RaycastTargets(World&) {}

  /// The list of `world`, or null while no Graphic was ever enabled in it.
  static const RaycastTargets* Find(const World& world);
  /// Called from Graphic's OnEnable / OnDisable.
  static void Enable(Graphic& g);
  static void Disable(Graphic& g);

  /// In the order they were enabled; hierarchy order is worked out by the query.
  const std::vector<Graphic*>& all() const { return graphics_; }

 private:
  std::vector<Graphic*> graphics_;
};

}  // namespace torvane::engine
