#pragma once
#include <array>
#include <utility>

namespace torvane::engine {

/// The player's desktop settings, kept in the preferences store: the settings screen writes them,
/// the desktop front end applies them as they change.
namespace desktop_settings {

/// Index into kWindowSizes; absent: the size the window started with.
inline constexpr const char* kWindowSizeKey = "WindowSize";
/// 1 fullscreen, 0 windowed.
inline constexpr const char* kFullscreenKey = "Fullscreen";
/// 0 low, 1 medium (the default), 2 high.
inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";
/// Percent, 0 to 100 (default 100).
inline constexpr const char* kMusicVolumeKey = "MusicVolume";
inline constexpr const char* kEffectsVolumeKey = "EffectsVolume";

/// Window sizes the settings offer, in screen units (16:9).
inline constexpr std::array<std::pair<int, int>, 5> kWindowSizes = {
    {{960, 540}, {1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};
inline constexpr int kDefaultWindowSize = 1;
inline constexpr const char* kQualityNames[] = {"LOW", "MEDIUM", "HIGH"};

}  // namespace desktop_settings
}  // namespace torvane::engine
