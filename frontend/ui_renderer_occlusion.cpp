/*
 * Numbers the draws of a walk and uses those numbers to tell which solid boxes come later. Begin
 * restarts the numbering and the clip stack but keeps the solids, so the second walk must make the
 * same calls in the same order as the first.
 */
#include "frontend/ui_renderer_occlusion.h"

#include <algorithm>
#include <cmath>

namespace torvane::frontend {

namespace {

PixelBox Cut(const PixelBox& p, const PixelBox& q) {
  return {std::max(p.x0, q.x0), std::max(p.y0, q.y0), std::min(p.x1, q.x1), std::min(p.y1, q.y1)};
}

bool Within(const PixelBox& inner, const PixelBox& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

}  // namespace

void UiOcclusion::Begin(float width, float height) {
  clips_.assign(1, {0, 0, width, height});
  draws_ = 0;
}

// Each clip is cut to its parent, so the top of the stack is the area all open clips share.
void UiOcclusion::PushClip(const PixelBox& clip) { clips_.push_back(Cut(clips_.back(), clip)); }

void UiOcclusion::PopClip() {
  if (clips_.size() > 1) clips_.pop_back();
}

// The number is taken before any test, so a draw that is clipped away still counts and the two
// walks stay in step.
bool UiOcclusion::Shows(const PixelBox& reach) {
  const std::size_t draw = draws_++;
  const PixelBox seen = Cut(reach, clips_.back());
  if (seen.empty()) return false;
  return std::none_of(solids_.begin(), solids_.end(), [&](const Solid& s) { return s.draw > draw && Within(seen, s.box); });
}

void UiOcclusion::NoteSolid(const PixelBox& rect, float round) {
  // A quarter circle of radius r leaves the square inset by r(1 - 1/sqrt 2) whole; the edge's
  // fade reaches half a pixel in.
  const float inset = 0.3f * round + 1;
  // Rounding goes inward: a box from x 0 to 100 with `round` 8 has an inset of 3.4 and keeps 4 to
  // 96.
  const PixelBox sure = Cut({std::ceil(rect.x0 + inset), std::ceil(rect.y0 + inset), std::floor(rect.x1 - inset),
                             std::floor(rect.y1 - inset)},
                            clips_.back());
  if (!sure.empty() && draws_ > 0) solids_.push_back({draws_ - 1, sure});
}

std::optional<PixelBox> UiOcclusion::HoleIn(const PixelBox& rect) const {
  std::optional<PixelBox> best;
  if (draws_ == 0) return best;
  const std::size_t last = draws_ - 1;
  // A hole must cover more than this: for a 400 by 300 rectangle, over 30000 pixels.
  float bestArea = 0.25f * rect.area();
  for (const Solid& s : solids_) {
    if (s.draw <= last) continue;
    if (!Within(s.box, rect) || s.box.area() <= bestArea) continue;
    best = s.box;
    bestArea = s.box.area();
  }
  return best;
}

}  // namespace torvane::frontend
