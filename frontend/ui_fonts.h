#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

struct ImFont;

namespace torvane::frontend {

/// One line of a laid-out label: bytes [begin, end) of its text and its width in pixels.
struct TextLine {
  const char* begin;
  const char* end;
  float width;
};

/// A label's text broken into lines as the interface draws it.
struct TextLayout {
  std::vector<TextLine> lines;
  ImFont* font = nullptr;
  float pixels = 0;      // the font size drawn
  float lineHeight = 0;  // pixels from one line's top to the next's
  /// A word did not fit the width and was split inside itself (the label reads cut).
  bool splitWord = false;
  float height() const { return lineHeight * static_cast<float>(lines.size()); }
  float widest() const;
};

/// DejaVu Sans, regular and bold, baked at a few sizes into the current Dear ImGui context's font
/// atlas, and the line breaking of the interface's labels. Needs no GL: the atlas is uploaded by
/// whoever draws with it.
class UiFonts {
 public:
  /// Fonts from `fontDir` (DejaVuSans.ttf, DejaVuSans-Bold.ttf); without them ImGui's built-in
  /// font, reported once.
  explicit UiFonts(const std::filesystem::path& fontDir);

  /// A font near `pixels` tall (bold or regular).
  ImFont* FontFor(float pixels, bool bold) const;
  /// `text` at `fontSize` interface units, scaled by `scale` to pixels, broken into lines no
  /// wider than `boxWidth` pixels at word boundaries and newlines.
  TextLayout Layout(std::string_view text, int fontSize, bool bold, float boxWidth, float scale) const;

 private:
  std::vector<ImFont*> regular_, bold_;
  std::vector<float> sizes_;
};

}  // namespace torvane::frontend
