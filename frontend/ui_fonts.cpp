/*
 * Loads the interface's regular and bold faces into ImGui's font atlas at several sizes, and
 * breaks label text into measured lines. The constructor fills three parallel lists, so one index
 * gives a size and its two fonts. Layout turns interface units into pixels, asks FontFor for a
 * baked font and scales that font's metrics to the exact size wanted. An ImGui context must be
 * current before construction.
 */
#include "frontend/ui_fonts.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/log/log.h"
#include "engine/render/font_files.h"

namespace torvane::frontend {

namespace {
// Must stay in ascending order: FontFor takes the first size that is large enough.
constexpr float kBakedSizes[] = {13, 18, 26, 36, 52, 72, 100};
constexpr float kLineSpacing = 1.15f;
}  // namespace

float TextLayout::widest() const {
  float w = 0;
  for (const TextLine& l : lines) w = std::max(w, l.width);
  return w;
}

UiFonts::UiFonts(const std::filesystem::path& fontDir) {
  ImGuiIO& io = ImGui::GetIO();
  const auto regular = fontDir / "DejaVuSans.ttf";
  const auto bold = fontDir / "DejaVuSans-Bold.ttf";
  // Read and checked here: the baker trusts every offset in a font file.
  std::string regularRefused, boldRefused;
  const auto regularBytes = engine::FontFiles::Load(regular, regularRefused);
  const auto boldBytes = engine::FontFiles::Load(bold, boldRefused);
  const bool haveRegular = regularBytes.has_value();
  const bool haveBold = boldBytes.has_value();
  // When the regular face is refused too, the message below covers both, since labels then leave
  // DejaVu altogether.
  if (haveRegular && !haveBold)
    engine::Log::Errorf("interface: the font {} cannot be used: {}; bold labels use the regular font", bold.string(),
                        boldRefused);
  if (!haveRegular) {
    engine::Log::Errorf("interface: the font {} cannot be used: {} (install fonts-dejavu-core); labels use the built-in font",
                        regular.string(), regularRefused);
    ImFont* f = io.Fonts->AddFontDefault();
    sizes_.assign(1, 13);
    regular_.assign(1, f);
    bold_.assign(1, f);
    return;
  }
  // The atlas owns and frees each copy it is given.
  const auto add = [&io](const std::string& bytes, float size, const ImFontConfig& cfg) {
    // ImGui frees this block with its own allocator, so it has to come from MemAlloc.
    void* copy = ImGui::MemAlloc(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    return io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), size, &cfg);
  };
  for (float s : kBakedSizes) {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    sizes_.push_back(s);
    regular_.push_back(add(*regularBytes, s, cfg));
    bold_.push_back(haveBold ? add(*boldBytes, s, cfg) : regular_.back());
  }
}

ImFont* UiFonts::FontFor(float pixels, bool bold) const {
  const auto& set = bold ? bold_ : regular_;
  // Prefers shrinking a larger font to stretching a smaller one: 30 pixels picks 36, while 120
  // falls through to the largest, 100.
  for (std::size_t i = 0; i < sizes_.size(); ++i)
    if (sizes_[i] >= pixels) return set[i];
  return set.back();
}

TextLayout UiFonts::Layout(std::string_view text, int fontSize, bool bold, float boxWidth, float scale) const {
  TextLayout out;
  out.pixels = std::max(6.0f, static_cast<float>(fontSize) * scale);
  out.font = FontFor(out.pixels, bold);
  out.lineHeight = out.pixels * kLineSpacing;
  const float fontScale = out.pixels / out.font->FontSize;
  const float wrap = std::max(boxWidth, 1.0f);
  // The lines keep pointers into the caller's text, which must outlive the returned layout.
  const char* s = text.data();
  const char* end = s + text.size();
  while (s < end) {
    const char* nl = std::find(s, end, '\n');
    const char* e = out.font->CalcWordWrapPositionA(fontScale, s, nl, wrap);
    // Takes at least one byte per round, so the loop always ends.
    if (e == s) e = s + 1;
    // A break that lands between two letters split a word too long for the box.
    if (e < nl && e > s && e[-1] != ' ' && *e != ' ') out.splitWord = true;
    const char* trimmed = e;
    while (trimmed > s && trimmed[-1] == ' ') --trimmed;
    out.lines.push_back({s, trimmed, out.font->CalcTextSizeA(out.pixels, FLT_MAX, 0, s, trimmed).x});
    s = e;
    while (s < end && *s == ' ') ++s;
    if (s < end && *s == '\n') ++s;
  }
  return out;
}

}  // namespace torvane::frontend
