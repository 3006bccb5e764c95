#pragma once
#include <string>
#include <vector>

#include "platform/ads/ad_position.h"

namespace torvane::game {

/// Screen anchor of a banner view, numbered as the scene data stores it.
enum class BannerPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6,
};

/// The names reflection uses for BannerPosition, by value.
inline std::vector<std::string> BannerPositionNames() {
  return {"Top", "Bottom", "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center"};
}

/// The advertising SDK's anchor for a position; an out-of-range value falls back to Top.
inline platform::ads::AdPosition ToAdPosition(BannerPosition p) {
  const int v = static_cast<int>(p);
  if (v < 0 || v > static_cast<int>(BannerPosition::Center)) return platform::ads::AdPosition::Top;
  return static_cast<platform::ads::AdPosition>(v);
}

}  // namespace torvane::game
