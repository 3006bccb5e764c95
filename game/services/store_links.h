#pragma once
#include <string>

namespace torvane::game {

/// The Android store's app-details address; the package name follows it.
inline constexpr const char* kAndroidStoreAppDetails = "https://play.google.com/store/apps/details?id=";

/// The game's own page on the Android store, for the installed package.
std::string AndroidStorePage();

}  // namespace torvane::game
