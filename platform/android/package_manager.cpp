/*
 * Answers package queries from a fixed package name and a version code computed from the
 * application's version string.
 */
#include "platform/android/package_manager.h"

#include <charconv>
#include <string_view>

#include "engine/app/application.h"

namespace torvane::platform {
namespace {
constexpr const char* kPackageName = "com.torvane.game";
}  // namespace

std::string PackageManager::GetPackageName() { return kPackageName; }

std::optional<PackageInfo> PackageManager::GetPackageInfo(const std::string& packageName) {
  if (packageName != kPackageName) return std::nullopt;
  return PackageInfo{packageName, BuildVersionCode()};
}

// Reads up to three dot-separated numbers and stops at the first part that does not parse; parts
// not reached stay 0. "1.4.12" gives 10412, "2.3" gives 20300 and "1.2-beta" gives 10200.
int PackageManager::BuildVersionCode() {
  // Kept in a local because the view below points into it.
  const std::string version = engine::Application::version();
  int parts[3] = {0, 0, 0};
  std::string_view rest = version;
  for (int& part : parts) {
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), part);
    if (ec != std::errc()) break;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (rest.empty() || rest.front() != '.') break;
    rest.remove_prefix(1);
  }
  return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

}  // namespace torvane::platform
