#pragma once
#include "engine/core/vector.h"

namespace torvane::engine {

/// An axis-aligned rectangle in screen pixels, origin at the bottom-left corner.
struct Rect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  /// Edges included.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

}  // namespace torvane::engine
