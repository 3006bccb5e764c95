/*
 * Keeps each world's list of enabled elements: Enable fetches it through OwnedSystem, while
 * Disable and Find only look it up and allow for there being none.
 */
#include "engine/ui/raycast_targets.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

namespace torvane::engine {

const RaycastTargets* RaycastTargets::Find(const World& world) { return world.FindOwnedSystem<RaycastTargets>(); }

void RaycastTargets::Enable(Graphic& g) {
  World* w = g.gameObject() ? g.gameObject()->world() : nullptr;
  if (!w) return;
  auto& v = w->OwnedSystem<RaycastTargets>().graphics_;
  // A repeated enable adds no second entry.
  if (std::find(v.begin(), v.end(), &g) == v.end()) v.push_back(&g);
}

void RaycastTargets::Disable(Graphic& g) {
  World* w = g.gameObject() ? g.gameObject()->world() : nullptr;
  RaycastTargets* r = w ? w->FindOwnedSystem<RaycastTargets>() : nullptr;
  if (!r) return;
  std::erase(r->graphics_, &g);
}

}  // namespace torvane::engine
