#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/ui_renderer.h"

namespace torvane::frontend {

/// Saving what the window shows.
class Screenshot {
 public:
  Screenshot() = delete;

  /// Reads the current framebuffer (`width` x `height` pixels) and writes it as a PNG, creating
  /// the folder; false with a message in the log when it cannot be written.
  static bool Capture(const std::filesystem::path& file, int width, int height);
  /// Writes the labels of the frame beside a screenshot, one per line:
  /// x, y, width, height (pixels from the top-left), r, g, b, a (0..1), text, path; tab-separated.
  static bool WriteLabels(const std::filesystem::path& file, const std::vector<DrawnText>& texts);
  /// A fresh name in `folder`: torvane-YYYYMMDD-HHMMSS.png (with a number when taken).
  static std::filesystem::path NextName(const std::filesystem::path& folder);
};

}  // namespace torvane::frontend
