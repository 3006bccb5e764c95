#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

/// RGBA pixels of a decoded image.
struct DecodedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

/// Textures and sprites stored as PNG files, decoded to pixels without a GL context (the renderer
/// uploads them).
class ImageFiles {
 public:
  ImageFiles() = delete;

  /// The most pixels a side may have: more than any GPU this runs on takes, and a bound on what a
  /// small file may unpack to.
  static constexpr int kMaxSide = 8192;

  /// Decodes PNG bytes; rows from the bottom when `bottomUp` (as GL samples them), else from the
  /// top. The header is checked before any pixel is unpacked. Nullopt with `error` saying what is
  /// wrong ("it is 100000 x 100000 pixels, more than the 8192 a side may have").
  static std::optional<DecodedImage> Decode(std::string_view bytes, bool bottomUp, std::string& error);
  /// Reads `file` as a texture asset (a regular file under the texture limit) and decodes it.
  static std::optional<DecodedImage> Load(const std::filesystem::path& file, bool bottomUp, std::string& error);
};

}  // namespace torvane::engine
