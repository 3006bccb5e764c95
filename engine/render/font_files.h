#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

/// One size of a font's glyphs rasterised into a single-channel image (rows from the top).
struct GlyphAtlas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
  int glyphs = 0;  // how many of the baked characters have a glyph in the font
};

/// TrueType font files, checked before the interface bakes them. The baker (stb_truetype, in the
/// interface library and here) trusts every offset in a file, so a font is read only once the
/// tables and every glyph it would bake have been found inside the file and sane.
class FontFiles {
 public:
  FontFiles() = delete;

  /// The characters the interface bakes: printable Latin-1.
  static constexpr int kFirstChar = 0x20, kLastChar = 0xFF;
  /// More glyphs than any font the game ships (DejaVu Sans has about 6,300).
  static constexpr int kMaxGlyphs = 32768;

  /// Why `bytes` cannot be baked ("it is not a TrueType font", "glyph 12 lies outside its table"),
  /// or nothing when it can.
  static std::optional<std::string> Check(std::string_view bytes);
  /// Reads `file` as a font asset (a regular file under the font limit) and checks it.
  static std::optional<std::string> Load(const std::filesystem::path& file, std::string& error);
  /// Rasterises the baked characters of checked bytes at `pixels` tall, as the interface bakes
  /// them (twice oversampled across), into one atlas. Nullopt with `error` when the bytes do not
  /// pass Check or the glyphs do not fit a 2048 x 2048 image.
  static std::optional<GlyphAtlas> Bake(std::string_view bytes, float pixels, std::string& error);
};

}  // namespace torvane::engine
