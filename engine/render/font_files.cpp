#include "engine/render/font_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/asset_file.h"

// Compiled here, private to this file, so that the fuzz build rasterises with instrumented code;
// an assertion inside the baker is a gap in Check and must not pass silently in a release build.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STBTT_assert(x) ((x) ? (void)0 : std::abort())
#define STBRP_ASSERT(x) ((x) ? (void)0 : std::abort())
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace torvane::engine {

namespace {

constexpr float kOversample = 2;
constexpr int kAtlasSide = 2048;
// Nesting of composite glyphs: real fonts use one or two levels; a cycle must end somewhere.
constexpr int kMaxComposite = 8;
// Points of one glyph once its components are expanded (DejaVu's largest Latin-1 glyph has ~150).
constexpr long kMaxPoints = 20000;
// Every baked glyph's box, in line heights squared, summed: DejaVu Sans is near 60; the limit
// keeps a font of huge glyphs from growing the interface's atlas to gigabytes.
constexpr double kMaxInkArea = 400;
// The baker keeps coordinates in 16 bits; a placed component must stay clear of that edge.
constexpr float kMaxCoordinate = 32000;

/// Bounds-checked big-endian reads of the file; any read outside it makes the check fail.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : b_(bytes) {}
  std::size_t size() const { return b_.size(); }
  bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  unsigned U8(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }
  unsigned U16(std::size_t at) const { return (U8(at) << 8) | U8(at + 1); }
  int S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::uint32_t U32(std::size_t at) const { return (static_cast<std::uint32_t>(U16(at)) << 16) | U16(at + 2); }

 private:
  std::string_view b_;
};

struct Table {
  std::size_t at = 0, length = 0;
};

/// The extent of an outline's points as the baker holds them (16-bit coordinates).
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void Add(float x, float y) {
    if (empty) x0 = x1 = x, y0 = y1 = y;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    empty = false;
  }
};

/// The font as the baker will see it.
struct Font {
  Table cmap, head, hhea, hmtx, maxp, loca, glyf;
  std::size_t indexMap = 0;  // the character map the baker picks, from the file's start
  int numGlyphs = 0, longMetrics = 0, locFormat = 0, lineHeight = 0;
};

class Checker {
 public:
  explicit Checker(std::string_view bytes) : r_(bytes) {}

  std::optional<std::string> Run() {
    if (auto e = Tables()) return e;
    if (auto e = Metrics()) return e;
    if (auto e = CharacterMap()) return e;
    double ink = 0;
    // Glyph 0 draws the characters a font lacks; a baker may measure it as well.
    long points = 0;
    Box box;
    if (auto e = Glyph(0, 0, points, &ink, box)) return e;
    for (int c = FontFiles::kFirstChar; c <= FontFiles::kLastChar; ++c) {
      long glyph = 0;
      if (!GlyphFor(c, glyph)) return "its character map reads outside itself for character " + std::to_string(c);
      if (glyph == 0) continue;
      if (glyph >= f_.numGlyphs)
        return "character " + std::to_string(c) + " maps to glyph " + std::to_string(glyph) + " of " + std::to_string(f_.numGlyphs);
      points = 0;
      box = {};
      if (auto e = Glyph(static_cast<int>(glyph), 0, points, &ink, box)) return e;
    }
    if (ink > kMaxInkArea) return std::string("its glyphs are too large to bake");
    return std::nullopt;
  }

 private:
  std::optional<std::string> Tables() {
    if (r_.size() < 12) return std::string("it is not a TrueType font (too short)");
    const std::uint32_t version = r_.U32(0);
    if (version == 0x4F54544F) return std::string("it is an OpenType font with PostScript outlines, which is not read");
    if (version == 0x74746366) return std::string("it is a font collection, which is not read");
    if (version != 0x00010000 && version != 0x74727565) return std::string("it is not a TrueType font");
    const unsigned count = r_.U16(4);
    if (!r_.Has(12, 16u * count)) return std::string("its table directory runs past the end of the file");
    const std::pair<const char*, Table*> wanted[] = {{"cmap", &f_.cmap}, {"head", &f_.head}, {"hhea", &f_.hhea},
                                                     {"hmtx", &f_.hmtx}, {"maxp", &f_.maxp}, {"loca", &f_.loca},
                                                     {"glyf", &f_.glyf}};
    for (const auto& [tag, table] : wanted) {
      bool found = false;
      // The first entry of a tag is the one the baker uses.
      for (unsigned i = 0; i < count && !found; ++i) {
        const std::size_t e = 12 + 16u * i;
        if (r_.U8(e) != static_cast<unsigned char>(tag[0]) || r_.U8(e + 1) != static_cast<unsigned char>(tag[1]) ||
            r_.U8(e + 2) != static_cast<unsigned char>(tag[2]) || r_.U8(e + 3) != static_cast<unsigned char>(tag[3]))
          continue;
        found = true;
        *table = {r_.U32(e + 8), r_.U32(e + 12)};
        if (!r_.Has(table->at, table->length)) return std::string("its table '") + tag + "' lies outside the file";
      }
      if (!found) return std::string("it has no '") + tag + "' table";
    }
    return std::nullopt;
  }

  std::optional<std::string> Metrics() {
    if (f_.head.length < 54 || f_.hhea.length < 36 || f_.maxp.length < 6) return std::string("its header tables are too short");
    f_.locFormat = r_.S16(f_.head.at + 50);
    if (f_.locFormat != 0 && f_.locFormat != 1) return std::string("its glyph index format is unknown");
    f_.numGlyphs = static_cast<int>(r_.U16(f_.maxp.at + 4));
    if (f_.numGlyphs < 1 || f_.numGlyphs > FontFiles::kMaxGlyphs)
      return "it has " + std::to_string(f_.numGlyphs) + " glyphs, not 1 to " + std::to_string(FontFiles::kMaxGlyphs);
    f_.lineHeight = r_.S16(f_.hhea.at + 4) - r_.S16(f_.hhea.at + 6);
    if (f_.lineHeight <= 0) return std::string("its ascent is not above its descent");
    f_.longMetrics = static_cast<int>(r_.U16(f_.hhea.at + 34));
    if (f_.longMetrics < 1) return std::string("it has no glyph widths");
    const std::size_t longs = static_cast<std::size_t>(std::min(f_.longMetrics, f_.numGlyphs));
    const std::size_t shorts = static_cast<std::size_t>(f_.numGlyphs) - longs;
    if (f_.hmtx.length < 4 * longs + 2 * shorts) return std::string("its glyph widths are cut short");
    const std::size_t entry = f_.locFormat ? 4 : 2;
    if (f_.loca.length < entry * (static_cast<std::size_t>(f_.numGlyphs) + 1)) return std::string("its glyph index is cut short");
    return std::nullopt;
  }

  std::optional<std::string> CharacterMap() {
    const Table& c = f_.cmap;
    if (c.length < 4) return std::string("its character map is too short");
    const unsigned n = r_.U16(c.at + 2);
    if (c.length - 4 < 8u * n) return std::string("its character map's list runs past the table");
    // The same choice as the baker's: the last Unicode map listed.
    std::uint32_t chosen = 0;
    for (unsigned i = 0; i < n; ++i) {
      const std::size_t e = c.at + 4 + 8u * i;
      const unsigned platform = r_.U16(e), encoding = r_.U16(e + 2);
      if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = r_.U32(e + 4);
    }
    if (chosen == 0) return std::string("it has no Unicode character map");
    if (chosen > c.length - 4) return std::string("its character map lies outside its table");
    f_.indexMap = c.at + chosen;
    // Reads of the map are held to the table (a map's own length may lie).
    mapEnd_ = c.at + c.length;
    const unsigned format = r_.U16(f_.indexMap);
    if (format != 0 && format != 4 && format != 6 && format != 12 && format != 13)
      return "its character map is of a kind not read (format " + std::to_string(format) + ")";
    return std::nullopt;
  }

  bool InMap(std::size_t at, std::size_t n) const { return at >= f_.indexMap && at <= mapEnd_ && n <= mapEnd_ - at; }

  /// The baker's lookup of character `c`, each read checked; false when one falls outside the map.
  bool GlyphFor(long c, long& glyph) const {
    const std::size_t m = f_.indexMap;
    glyph = 0;
    const unsigned format = r_.U16(m);
    if (format == 0) {
      if (!InMap(m, 6)) return false;
      const long bytes = r_.U16(m + 2);
      if (c < bytes - 6) {
        if (!InMap(m + 6 + static_cast<std::size_t>(c), 1)) return false;
        glyph = r_.U8(m + 6 + static_cast<std::size_t>(c));
      }
      return true;
    }
    if (format == 6) {
      if (!InMap(m, 10)) return false;
      const long first = r_.U16(m + 6), count = r_.U16(m + 8);
      if (c >= first && c < first + count) {
        const std::size_t at = m + 10 + 2 * static_cast<std::size_t>(c - first);
        if (!InMap(at, 2)) return false;
        glyph = r_.U16(at);
      }
      return true;
    }
    if (format == 4) {
      if (!InMap(m, 14)) return false;
      const unsigned segcount = r_.U16(m + 6) >> 1;
      unsigned searchRange = r_.U16(m + 8) >> 1;
      unsigned entrySelector = r_.U16(m + 10);
      const unsigned rangeShift = r_.U16(m + 12) >> 1;
      if (entrySelector > 16) return false;  // the baker halves searchRange this many times
      const std::size_t endCount = m + 14;
      // The baker's pointer arithmetic is unsigned 32-bit; a step below the table is a stray read.
      std::int64_t search = static_cast<std::int64_t>(endCount);
      if (!InMap(static_cast<std::size_t>(search) + rangeShift * 2u, 2)) return false;
      if (c >= static_cast<long>(r_.U16(static_cast<std::size_t>(search) + rangeShift * 2u))) search += rangeShift * 2;
      search -= 2;
      while (entrySelector) {
        searchRange >>= 1;
        const std::int64_t at = search + searchRange * 2;
        if (at < 0 || !InMap(static_cast<std::size_t>(at), 2)) return false;
        if (c > static_cast<long>(r_.U16(static_cast<std::size_t>(at)))) search += searchRange * 2;
        --entrySelector;
      }
      search += 2;
      if (search < static_cast<std::int64_t>(endCount)) return false;
      const std::size_t item = static_cast<std::uint16_t>((static_cast<std::size_t>(search) - endCount) >> 1);
      const std::size_t startAt = m + 14 + segcount * 2u + 2 + 2 * item, lastAt = endCount + 2 * item;
      const std::size_t deltaAt = m + 14 + segcount * 4u + 2 + 2 * item, rangeAt = m + 14 + segcount * 6u + 2 + 2 * item;
      if (!InMap(startAt, 2) || !InMap(lastAt, 2)) return false;
      const long start = r_.U16(startAt), last = r_.U16(lastAt);
      if (c < start || c > last) return true;
      if (!InMap(rangeAt, 2)) return false;
      const unsigned offset = r_.U16(rangeAt);
      if (offset == 0) {
        if (!InMap(deltaAt, 2)) return false;
        glyph = static_cast<std::uint16_t>(c + r_.S16(deltaAt));
        return true;
      }
      const std::size_t at = offset + static_cast<std::size_t>(c - start) * 2 + rangeAt;
      if (!InMap(at, 2)) return false;
      glyph = r_.U16(at);
      return true;
    }
    // 12 and 13: groups of characters, searched by halves.
    if (!InMap(m, 16)) return false;
    const std::uint32_t groups = r_.U32(m + 12);
    if (groups > (mapEnd_ - m - 16) / 12) return false;
    long low = 0, high = static_cast<long>(groups);
    while (low < high) {
      const long mid = low + ((high - low) >> 1);
      const std::size_t g = m + 16 + static_cast<std::size_t>(mid) * 12;
      const std::uint32_t first = r_.U32(g), lastChar = r_.U32(g + 4);
      if (static_cast<std::uint32_t>(c) < first) high = mid;
      else if (static_cast<std::uint32_t>(c) > lastChar) low = mid + 1;
      else {
        const std::uint32_t startGlyph = r_.U32(g + 8);
        // The baker keeps the glyph number in an int.
        const std::int64_t v = format == 12 ? static_cast<std::int64_t>(startGlyph) + c - first : startGlyph;
        glyph = v > INT32_MAX ? -1 : static_cast<long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        if (glyph < 0) glyph = FontFiles::kMaxGlyphs + 1L;  // reported as past the glyphs
        return true;
      }
    }
    return true;
  }

  /// Where glyph `g` lies in the glyph table: [begin, end) from the file's start; empty when it has no outline.
  std::optional<std::string> Extent(int g, std::size_t& begin, std::size_t& end) const {
    const std::size_t at = f_.loca.at + static_cast<std::size_t>(g) * (f_.locFormat ? 4 : 2);
    const std::size_t b = f_.locFormat ? r_.U32(at) : r_.U16(at) * 2u;
    const std::size_t e = f_.locFormat ? r_.U32(at + 4) : r_.U16(at + 2) * 2u;
    if (b > e || e > f_.glyf.length) return "glyph " + std::to_string(g) + " lies outside its table";
    if (b != e && e - b < 10) return "glyph " + std::to_string(g) + " is cut short";
    begin = f_.glyf.at + b;
    end = f_.glyf.at + e;
    return std::nullopt;
  }

  /// Checks glyph `g` as the baker will read it: its box, and every outline byte inside the glyph.
  /// Adds its points to `points` and, for a glyph baked itself (`ink` given), its box to `ink`;
  /// `outline` gets the extent of its points once components are placed. The points of a glyph
  /// baked itself lie in its box: the bitmap is sized from the box.
  std::optional<std::string> Glyph(int g, int depth, long& points, double* ink, Box& outline) {
    const std::string name = "glyph " + std::to_string(g);
    if (depth > kMaxComposite) return name + " nests components too deeply";
    std::size_t b = 0, e = 0;
    if (auto err = Extent(g, b, e)) return err;
    if (b == e) return std::nullopt;
    const int contours = r_.S16(b);
    const int x0 = r_.S16(b + 2), y0 = r_.S16(b + 4), x1 = r_.S16(b + 6), y1 = r_.S16(b + 8);
    if (x0 > x1 || y0 > y1) return name + " has an inverted box";
    if (ink) {
      const double w = static_cast<double>(x1 - x0) / f_.lineHeight, h = static_cast<double>(y1 - y0) / f_.lineHeight;
      if (w > 8 || h > 8) return name + " is too large to bake";
      *ink += w * h;
    }
    if (contours > 0) {
      const std::size_t ends = b + 10;
      if (ends + 2u * static_cast<std::size_t>(contours) + 2 > e) return name + "'s outline is cut short";
      long prev = -1;
      for (int i = 0; i < contours; ++i) {
        const long end = r_.U16(ends + 2u * static_cast<std::size_t>(i));
        if (end <= prev) return name + "'s contours are out of order";
        prev = end;
      }
      const long n = prev + 1;
      points += n;
      if (points > kMaxPoints) return name + " has too many points";
      const std::size_t ins = r_.U16(ends + 2u * static_cast<std::size_t>(contours));
      std::size_t p = ends + 2u * static_cast<std::size_t>(contours) + 2;
      if (ins > e - p) return name + "'s outline is cut short";
      p += ins;
      // Flags with their repeats, then one or two bytes per coordinate the flags ask for.
      std::vector<unsigned char> flags;
      flags.reserve(static_cast<std::size_t>(n));
      unsigned char flag = 0;
      unsigned repeat = 0;
      for (long i = 0; i < n; ++i) {
        if (repeat == 0) {
          if (p >= e) return name + "'s outline is cut short";
          flag = static_cast<unsigned char>(r_.U8(p++));
          if (flag & 8) {
            if (p >= e) return name + "'s outline is cut short";
            repeat = r_.U8(p++);
          }
        } else {
          --repeat;
        }
        flags.push_back(flag);
      }
      std::size_t need = 0;
      for (unsigned char fl : flags) need += (fl & 2) ? 1 : (fl & 16) ? 0 : 2;
      for (unsigned char fl : flags) need += (fl & 4) ? 1 : (fl & 32) ? 0 : 2;
      if (need > e - p) return name + "'s outline is cut short";
      // A contour that starts off the curve reads its next point as well.
      long first = 0;
      for (int i = 0; i < contours; ++i) {
        const long end = r_.U16(ends + 2u * static_cast<std::size_t>(i));
        if (!(flags[static_cast<std::size_t>(first)] & 1) && end == first) return name + " has a lone point off its curve";
        first = end + 1;
      }
      // The coordinates, as the baker sums them: deltas, each point kept in 16 bits.
      std::vector<std::int16_t> xs(flags.size()), ys(flags.size());
      for (int axis = 0; axis < 2; ++axis) {
        const unsigned shortBit = axis ? 4 : 2, sameBit = axis ? 32 : 16;
        auto& out = axis ? ys : xs;
        std::int32_t v = 0;
        for (std::size_t i = 0; i < flags.size(); ++i) {
          const unsigned fl = flags[i];
          if (fl & shortBit) {
            const std::int32_t d = static_cast<std::int32_t>(r_.U8(p++));
            v += (fl & sameBit) ? d : -d;
          } else if (!(fl & sameBit)) {
            v += r_.S16(p);
            p += 2;
          }
          out[i] = static_cast<std::int16_t>(v);
        }
      }
      for (std::size_t i = 0; i < xs.size(); ++i) outline.Add(xs[i], ys[i]);
      return Inside(name, outline, ink, x0, y0, x1, y1);
    }
    if (contours == 0) return std::nullopt;
    std::size_t p = b + 10;
    for (bool more = true; more;) {
      if (p + 4 > e) return name + "'s components are cut short";
      const unsigned flags = r_.U16(p);
      const unsigned part = r_.U16(p + 2);
      p += 4;
      ++points;  // a component costs the baker a walk even when it draws nothing
      if (!(flags & 2)) return name + " places a component by matching points, which is not read";
      const std::size_t argBytes = (flags & 1) ? 4 : 2;
      const std::size_t scaleBytes = (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
      if (p + argBytes + scaleBytes > e) return name + "'s components are cut short";
      // The placement as the baker works it out, in the same float arithmetic.
      float mtx[6] = {1, 0, 0, 1, 0, 0};
      if (flags & 1) {
        mtx[4] = static_cast<float>(r_.S16(p)), mtx[5] = static_cast<float>(r_.S16(p + 2));
      } else {
        mtx[4] = static_cast<float>(static_cast<std::int8_t>(r_.U8(p))), mtx[5] = static_cast<float>(static_cast<std::int8_t>(r_.U8(p + 1)));
      }
      p += argBytes;
      const auto f2dot14 = [this](std::size_t at) { return static_cast<float>(r_.S16(at)) / 16384.0f; };
      if (flags & 8) {
        mtx[0] = mtx[3] = f2dot14(p);
      } else if (flags & 0x40) {
        mtx[0] = f2dot14(p), mtx[3] = f2dot14(p + 2);
      } else if (flags & 0x80) {
        mtx[0] = f2dot14(p), mtx[1] = f2dot14(p + 2), mtx[2] = f2dot14(p + 4), mtx[3] = f2dot14(p + 6);
      }
      p += scaleBytes;
      if (static_cast<int>(part) >= f_.numGlyphs) return name + " names glyph " + std::to_string(part) + " past the font's glyphs";
      Box child;
      if (auto err = Glyph(static_cast<int>(part), depth + 1, points, nullptr, child)) return err;
      if (points > kMaxPoints) return name + " has too many points";
      if (!child.empty) {
        const float m = std::sqrt(mtx[0] * mtx[0] + mtx[1] * mtx[1]), n = std::sqrt(mtx[2] * mtx[2] + mtx[3] * mtx[3]);
        // A linear map: the placed points lie within the placed corners.
        for (float cx : {child.x0, child.x1})
          for (float cy : {child.y0, child.y1}) {
            const float x = m * (mtx[0] * cx + mtx[2] * cy + mtx[4]), y = n * (mtx[1] * cx + mtx[3] * cy + mtx[5]);
            if (!(std::abs(x) <= kMaxCoordinate && std::abs(y) <= kMaxCoordinate))
              return name + " places a component beyond the coordinates a glyph may have";
            outline.Add(x, y);
          }
      }
      more = flags & 0x20;
    }
    return Inside(name, outline, ink, x0, y0, x1, y1);
  }

  /// For a glyph baked itself, whether its points lie in its box (give or take a unit of rounding).
  static std::optional<std::string> Inside(const std::string& name, const Box& outline, const double* ink, int x0, int y0,
                                           int x1, int y1) {
    if (!ink || outline.empty) return std::nullopt;
    if (outline.x0 < x0 - 1 || outline.y0 < y0 - 1 || outline.x1 > x1 + 1 || outline.y1 > y1 + 1)
      return name + " has points outside its box";
    return std::nullopt;
  }

  Reader r_;
  Font f_;
  std::size_t mapEnd_ = 0;
};

}  // namespace

std::optional<std::string> FontFiles::Check(std::string_view bytes) { return Checker(bytes).Run(); }

std::optional<std::string> FontFiles::Load(const std::filesystem::path& file, std::string& error) {
  auto bytes = ReadAssetFile(file, asset_kinds::Font, error);
  if (!bytes) return std::nullopt;
  if (auto refused = Check(*bytes)) return error = *refused, std::nullopt;
  return bytes;
}

std::optional<GlyphAtlas> FontFiles::Bake(std::string_view bytes, float pixels, std::string& error) {
  if (auto refused = Check(bytes)) return error = *refused, std::nullopt;
  if (!(pixels >= 1 && pixels <= 256)) return error = "a size from 1 to 256 pixels is baked", std::nullopt;
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data, 0)) return error = "the baker cannot read it", std::nullopt;
  GlyphAtlas atlas{kAtlasSide, kAtlasSide, std::vector<std::uint8_t>(static_cast<std::size_t>(kAtlasSide) * kAtlasSide), 0};
  for (int c = kFirstChar; c <= kLastChar; ++c) atlas.glyphs += stbtt_FindGlyphIndex(&info, c) != 0;
  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, atlas.alpha.data(), kAtlasSide, kAtlasSide, 0, 1, nullptr))
    return error = "the baker cannot start", std::nullopt;
  stbtt_PackSetOversampling(&pack, static_cast<unsigned>(kOversample), 1);
  std::vector<stbtt_packedchar> chars(kLastChar - kFirstChar + 1);
  const bool packed = stbtt_PackFontRange(&pack, data, 0, pixels, kFirstChar, static_cast<int>(chars.size()), chars.data());
  stbtt_PackEnd(&pack);
  if (!packed) return error = "its glyphs do not fit the atlas", std::nullopt;
  return atlas;
}

}  // namespace torvane::engine
