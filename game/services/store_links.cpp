/*
 * Builds the store address by querying the package name on each call.
 */
#include "game/services/store_links.h"

#include "platform/android/package_manager.h"

namespace torvane::game {

std::string AndroidStorePage() { return std::string(kAndroidStoreAppDetails) + platform::PackageManager::GetPackageName(); }

}  // namespace torvane::game
