#pragma once
#include <optional>
#include <string>

namespace torvane::platform {

/// What Android's package manager reports about an installed package.
struct PackageInfo {
  std::string packageName;
  int versionCode = 0;
};

/// The installed application's identity, as the current activity's application context and
/// its package manager report it. Off the device both come from the build.
class PackageManager {
 public:
  PackageManager() = delete;

  /// getApplicationContext().getPackageName().
  static std::string GetPackageName();
  /// getPackageManager().getPackageInfo(name, 0); nothing for a package that is not installed.
  static std::optional<PackageInfo> GetPackageInfo(const std::string& packageName);
  /// The version code of this build: major * 10000 + minor * 100 + patch of the version.
  static int BuildVersionCode();
};

}  // namespace torvane::platform
