#pragma once
#include <cstddef>
#include <optional>
#include <vector>

namespace torvane::frontend {

/// A rectangle in window pixels, y down.
struct PixelBox {
  float x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

/// Which interface draws later solid panels hide. The interface is walked twice in the same
/// order: the first walk notes each draw (`Count`) and the solid panels (`NoteSolid`), the
/// second asks of each draw whether it shows (`Shows`) and whether a dimmer may leave a hole
/// for a window drawn over it (`HoleIn`).
class UiOcclusion {
 public:
  /// Starts a walk; the solid panels noted stay for the next walk until `Reset`.
  void Begin(float width, float height);
  void Reset() { solids_.clear(); }
  void PushClip(const PixelBox& clip);
  void PopClip();

  /// Counts the next draw, reaching over `reach` (cut to the current clip); whether no solid
  /// panel noted after it hides all of that.
  bool Shows(const PixelBox& reach);
  /// Notes that the draw last counted paints `rect` solid, its corners rounded by `round`
  /// pixels and its edge anti-aliased: what it surely covers is kept, to whole pixels.
  void NoteSolid(const PixelBox& rect, float round);
  /// The largest solid area drawn after the draw last counted that lies inside `rect` and covers
  /// at least a quarter of it: a plain fill may leave it out.
  std::optional<PixelBox> HoleIn(const PixelBox& rect) const;

 private:
  struct Solid {
    std::size_t draw;
    PixelBox box;
  };
  std::vector<Solid> solids_;
  std::vector<PixelBox> clips_;
  std::size_t draws_ = 0;
};

}  // namespace torvane::frontend
