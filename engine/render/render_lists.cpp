/*
 * Keeps one list of untyped, unowned pointers per drawn kind in each world, so an item must be
 * dropped while its component can still reach that world.
 */
#include "engine/render/render_lists.h"

#include <algorithm>

#include "engine/scene/per_world.h"

namespace torvane::engine {

RenderLists& RenderLists::Of(World& world) { return PerWorld<RenderLists>::Get(world); }

const RenderLists* RenderLists::Find(const World& world) { return PerWorld<RenderLists>::Find(world); }

void RenderLists::Add(const Component& c, void* item, Kind k) {
  World* w = c.gameObject() ? c.gameObject()->world() : nullptr;
  if (!w) return;
  RenderLists& r = Of(*w);
  auto& v = r.lists_[static_cast<std::size_t>(k)];
  // Enabling twice lists an item once, yet the revision still grows.
  if (std::find(v.begin(), v.end(), item) == v.end()) v.push_back(item);
  ++r.revision_;
}

void RenderLists::Drop(const Component& c, void* item, Kind k) {
  World* w = c.gameObject() ? c.gameObject()->world() : nullptr;
  // Find rather than Of, so that disabling never creates lists.
  RenderLists* r = w ? PerWorld<RenderLists>::Find(*w) : nullptr;
  if (!r) return;
  auto& v = r->lists_[static_cast<std::size_t>(k)];
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
  ++r->revision_;
}

}  // namespace torvane::engine
