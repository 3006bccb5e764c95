#pragma once

namespace torvane::platform::ads {

/// Screen anchor of a banner view; the numbers are the ones the game's data stores.
enum class AdPosition {
  Top = 0,
  Bottom = 1,
  TopLeft = 2,
  TopRight = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Center = 6,
};

}  // namespace torvane::platform::ads
