#pragma once
#include <filesystem>

namespace torvane::engine {

/// The assets folder this process runs from: every scene, prefab, material, timeline, tag list,
/// texture, model, sound and font is read below it. The host sets it from `--assets` before
/// anything loads; until then it is the folder the build was made from.
class AssetFolder {
 public:
  AssetFolder() = delete;
  static std::filesystem::path Root();
  static void SetRoot(std::filesystem::path root);
  /// The folder the build was made from; the default, and nothing else reads it.
  static std::filesystem::path BuildDefault();
  /// Counts up each time the root changes, so caches of what was read below it can tell.
  static unsigned Generation();
};

}  // namespace torvane::engine
