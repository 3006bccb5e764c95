#pragma once

namespace torvane::platform::ads {

/// Size of a banner view in density-independent units.
struct AdSize {
  int Width = 0;
  int Height = 0;

  /// The standard banner, 320 by 50.
  static const AdSize Banner;
  /// The medium rectangle, 300 by 250.
  static const AdSize MediumRectangle;

  friend bool operator==(const AdSize&, const AdSize&) = default;
};

// Constant-initialised, so components registered from static initialisers can use them.
inline constexpr AdSize AdSize::Banner{320, 50};
inline constexpr AdSize AdSize::MediumRectangle{300, 250};

}  // namespace torvane::platform::ads
