/*
 * Turns PNG bytes into packed RGBA rows. Load reads the file under the texture limits and hands
 * its bytes to Decode, which checks the raw header fields, then lets the library parse the header,
 * and only then unpacks the pixels. When Decode refuses its input it sets the error and returns no
 * image.
 */
#include "engine/render/image_files.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/core/asset_file.h"

// Compiled here, private to this file, so that every build (the fuzz build included) decodes with
// the same instrumented code; PNG is the only format the game ships.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace torvane::engine {

std::optional<DecodedImage> ImageFiles::Decode(std::string_view bytes, bool bottomUp, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return error = "the file is too large to decode", std::nullopt;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  // The header's own numbers first: the reader refuses a huge image only as "unknown".
  const auto u32 = [&bytes](std::size_t at) {
    // Folds four bytes with the highest first, as PNG stores them: 00 00 20 00 gives 8192. The
    // unsigned cast stops bytes above 0x7F from sign-extending over the higher bits.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  // The length test must come first: u32(20) reads up to byte 23, and u32 has no bounds check of
  // its own.
  if (bytes.size() >= 24 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && bytes.substr(12, 4) == "IHDR" &&
      (u32(16) > static_cast<std::uint32_t>(kMaxSide) || u32(20) > static_cast<std::uint32_t>(kMaxSide))) {
    error = "it is " + std::to_string(u32(16)) + " x " + std::to_string(u32(20)) + " pixels, more than the " +
            std::to_string(kMaxSide) + " a side may have";
    return std::nullopt;
  }
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &n)) {
    const char* why = stbi_failure_reason();
    error = std::string("it is not a PNG image (") + (why ? why : "unreadable header") + ")";
    return std::nullopt;
  }
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
    error = "it is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " + std::to_string(kMaxSide) +
            " a side may have";
    return std::nullopt;
  }
  // The last argument forces four channels whatever the file stores, which the row size below
  // relies on; n receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &n, 4);
  if (!pixels) {
    error = std::string("its pixels cannot be read (") + (stbi_failure_reason() ? stbi_failure_reason() : "corrupt") + ")";
    return std::nullopt;
  }
  DecodedImage img{w, h, {}};
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  img.rgba.resize(row * static_cast<std::size_t>(h));
  // With h = 3 and bottomUp, source row 0 lands in row 2 and row 2 in row 0.
  for (int y = 0; y < h; ++y)
    std::memcpy(&img.rgba[row * static_cast<std::size_t>(bottomUp ? h - 1 - y : y)], pixels + row * static_cast<std::size_t>(y), row);
  stbi_image_free(pixels);
  return img;
}

std::optional<DecodedImage> ImageFiles::Load(const std::filesystem::path& file, bool bottomUp, std::string& error) {
  const auto bytes = ReadAssetFile(file, asset_kinds::Texture, error);
  if (!bytes) return std::nullopt;
  return Decode(*bytes, bottomUp, error);
}

}  // namespace torvane::engine
