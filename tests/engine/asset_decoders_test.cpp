// The decoders behind textures, fonts and models refuse what they cannot read safely, with a
// reason, instead of reading past their input or unpacking it into gigabytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "engine/render/font_files.h"
#include "engine/render/image_files.h"
#include "engine/render/models.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// Shows in the first three tests that the image, model and font decoders accept a good input, then
// feeds them damaged ones and checks that each is refused with the expected words. The damage is
// made in memory: PNG headers and glTF text are composed here, and a real font is copied and
// patched through the byte helpers. Each table of cases pairs a label for the failure trace with
// the bytes and the wanted words. The last test instead replays stored files, where mostly the
// point is that the decoders return at all.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Stores the low 16 bits with the high byte first, the order PNG and TrueType use: 0x1234 becomes
// 0x12, 0x34. It overwrites in place, so the string must already reach `at` + 1.
void Put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
// Two big-endian halves, the high one first: 8193 is 0x00002001 and is stored as 00 00 20 01.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xffff);
}
// The casts matter because char may be signed: a byte of 0xff would otherwise widen to -1 and set
// all the upper bits of the result.
unsigned Get16(const std::string& b, std::size_t at) {
  return (static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]);
}
std::uint32_t Get32(const std::string& b, std::size_t at) { return (Get16(b, at) << 16) | Get16(b, at + 2); }

/// Where a TrueType table's directory entry is.
std::size_t Entry(const std::string& font, const char* tag) {
  // The table count is at byte 4, and 16-byte entries start at byte 12, so the third entry is at
  // 44. Within an entry the tag comes first, the table's offset is at +8 and its length at +12;
  // callers add those themselves.
  for (unsigned i = 0; i < Get16(font, 4); ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  // Marks the test as failed without stopping it, so a value still has to be returned.
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

/// A PNG that is only its signature and a header claiming `w` x `h` RGBA pixels.
std::string PngHeader(std::uint32_t w, std::uint32_t h) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // One chunk: length, type, 13 bytes of data and a checksum, 25 bytes in all. The checksum stays
  // zero and no pixel data follows, so the refusal has to come from the size claimed in the
  // header.
  std::string ihdr(4 + 4 + 13 + 4, '\0');
  Put32(ihdr, 0, 13);
  ihdr.replace(4, 4, "IHDR");
  Put32(ihdr, 8, w);
  Put32(ihdr, 12, h);
  ihdr[16] = 8;  // bits
  ihdr[17] = 6;  // RGBA
  return png + ihdr;
}

TEST(AssetDecodersTest, ImagesDecodeRowsEitherWayAndRefuseBrokenOrHugeFiles) {
  const std::string sprite = Slurp(fs::path(TORVANE_SOURCE_ASSETS) / "sprites" / "home.png");
  std::string error;
  const auto top = ImageFiles::Decode(sprite, false, error);
  const auto bottom = ImageFiles::Decode(sprite, true, error);
  ASSERT_TRUE(top && bottom) << error;
  // Four bytes per pixel with no padding between rows, which the size check below confirms.
  const std::size_t row = static_cast<std::size_t>(top->width) * 4;
  ASSERT_EQ(top->rgba.size(), row * static_cast<std::size_t>(top->height));
  // The first row read top-down must equal the last row read bottom-up.
  EXPECT_TRUE(std::equal(top->rgba.begin(), top->rgba.begin() + static_cast<long>(row), bottom->rgba.end() - static_cast<long>(row)))
      << "bottom-up rows start with the image's last";

  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // Half a PNG keeps its valid header, so it passes the size check and fails at the pixels. The
  // 100000 x 100000 header would need 40 GB at four bytes a pixel. 8193 is one above the limit, so
  // it pins the exact boundary.
  const Case cases[] = {
      {"a truncated PNG", sprite.substr(0, sprite.size() / 2), "its pixels cannot be read"},
      {"a 100000 x 100000 header", PngHeader(100000, 100000), "it is 100000 x 100000 pixels, more than the 8192 a side may have"},
      {"a header one pixel wider than allowed", PngHeader(8193, 1), "it is 8193 x 1 pixels"},
      {"text", "not an image at all", "it is not a PNG image"},
      {"nothing", "", "it is not a PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that a message left by the previous case cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(ImageFiles::Decode(c.bytes, true, error));
    EXPECT_TRUE(error.starts_with(c.says)) << error;
  }
}

// One small model and the ways a file can point its reader outside its own bytes.
TEST(AssetDecodersTest, ModelsRefuseAccessorsPastTheirBuffersAndBuffersOutsideTheFile) {
  // Three positions (the second a NaN when asked) that are also the normals, one triangle; a
  // third view holds only the first position.
  const auto model = [](const std::string& accessor0, const char* uri, const char* floats) {
    // The 39-byte buffer is 36 bytes of coordinates, three vectors of three 4-byte floats,
    // followed by 3 index bytes. As 36 is a multiple of 3, the two base64 pieces join without
    // padding. A case swaps the first accessor, the URI or the coordinates and leaves the rest
    // valid.
    return std::string(R"({"asset":{"version":"2.0"},"nodes":[{"name":"body","mesh":0}],"meshes":[{"primitives":[)") +
           R"({"attributes":{"POSITION":0,"NORMAL":0},"indices":1}]}],"accessors":[)" + accessor0 +
           R"(,{"bufferView":1,"componentType":5121,"count":3,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":36},)" +
           R"({"buffer":0,"byteOffset":36,"byteLength":3},{"buffer":0,"byteLength":12}],"buffers":[{"byteLength":39,"uri":")" + uri + floats + R"(AAEC"}]})";
  };
  const char* data = "data:application/octet-stream;base64,";
  const char* good = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
  const char* nan = "AAAAAAAAAAAAAAAAAADAfwAAAAAAAAAAAAAAAAAAgD8AAAAA";
  // The valid accessor: three vectors of 12 bytes fill the 36 bytes of view 0 exactly.
  const std::string vec3 = R"({"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"})";
  std::string error;
  const auto read = Models::Decode(model(vec3, data, good), false, "m", error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Part("body")->primitives.front().positions.size(), 3u);

  struct Case {
    const char* what;
    std::string gltf;
    const char* says;
  };
  // A count of 30 needs 360 bytes where the buffer has 39. The huge count is 2^62 + 1, which times
  // 12 leaves just 12 in 64 bits, a size that would seem to fit. The huge offset is 2^64 - 16,
  // which is -16 if taken as signed. View 2 is 12 bytes long, so 36 bytes from it stay inside the
  // buffer but leave the view.
  const Case cases[] = {
      {"an accessor past its buffer", model(R"({"bufferView":0,"componentType":5126,"count":30,"type":"VEC3"})", data, good),
       "past its buffer"},
      // 12 bytes times 2^62 wraps to nothing: the bounds must hold without overflowing.
      {"a count that overflows the bounds",
       model(R"({"bufferView":0,"componentType":5126,"count":4611686018427387905,"type":"VEC3"})", data, good),
       "past its buffer"},
      {"an offset that overflows the bounds",
       model(R"({"bufferView":0,"byteOffset":18446744073709551600,"componentType":5126,"count":1,"type":"VEC3"})", data, good),
       "past its buffer"},
      {"an accessor past its view but inside its buffer",
       model(R"({"bufferView":2,"componentType":5126,"count":3,"type":"VEC3"})", data, good),
       "past its buffer view"},
      {"a buffer in a device", model(vec3, "/dev/zero", ""), "a buffer outside the model file is not read"},
      {"a buffer in another file", model(vec3, "../../etc/passwd", ""), "a buffer outside the model file is not read"},
      {"a position that is not a number", model(vec3, data, nan), "not finite"},
      {"not glTF", "{\"scene\": 1}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    error.clear();
    EXPECT_EQ(Models::Decode(c.gltf, false, "m", error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // A refusal must always give some reason, even where the case asks for no particular words.
    EXPECT_FALSE(error.empty());
  }
  // The length of 12 is spelt out because the literal contains zero bytes; built as a plain C
  // string it would end after five.
  EXPECT_EQ(Models::Decode(std::string("glTF\x02\0\0\0\xff\xff\xff\x7f", 12), true, "m", error), nullptr)
      << "a GLB claiming more bytes than it has";
}

TEST(AssetDecodersTest, FontsAreCheckedBeforeTheBakerTrustsTheirOffsets) {
  const fs::path file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(file)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const std::string font = Slurp(file);
  // Check returns the reason for a refusal, so an empty optional means the font is accepted.
  EXPECT_EQ(FontFiles::Check(font), std::nullopt);
  std::string error;
  const auto atlas = FontFiles::Bake(font, 18, error);
  ASSERT_TRUE(atlas) << error;
  EXPECT_GE(atlas->glyphs, 190) << "printable Latin-1 is all there";
  // Fails if every alpha value is zero, which would mean a blank atlas.
  EXPECT_NE(std::count(atlas->alpha.begin(), atlas->alpha.end(), 0), static_cast<long>(atlas->alpha.size())) << "ink was drawn";

  // Works on a copy, so each case has one flaw in an otherwise good font and the cases cannot
  // affect each other.
  const auto patched = [&font](const std::function<void(std::string&)>& change) {
    std::string f = font;
    change(f);
    return f;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // In the patches, the value at Entry + 8 is where a table starts, so adding 4, 34 or 50 to it
  // reaches a field inside that table. The "glyf" patch writes to Entry + 12 instead: it shrinks
  // the table's stated length to 64 and leaves the glyph offsets pointing beyond it.
  const Case cases[] = {
      {"a font that is not a font", "this is plain text, long enough to have a header", "it is not a TrueType font"},
      {"half a font", font.substr(0, font.size() / 2), "lies outside the file"},
      {"a directory past the end", font.substr(0, 40), "its table directory runs past the end of the file"},
      {"no glyphs", patched([](std::string& f) { Put16(f, Get32(f, Entry(f, "maxp") + 8) + 4, 0); }), "it has 0 glyphs"},
      {"no glyph widths", patched([](std::string& f) { Put16(f, Get32(f, Entry(f, "hhea") + 8) + 34, 0); }),
       "it has no glyph widths"},
      {"an unknown glyph index format", patched([](std::string& f) { Put16(f, Get32(f, Entry(f, "head") + 8) + 50, 2); }),
       "its glyph index format is unknown"},
      {"glyphs outside their table", patched([](std::string& f) { Put32(f, Entry(f, "glyf") + 12, 64); }),
       "lies outside its table"},
      // Characters the font lacks are measured as glyph 0, which no character maps to.
      {"glyph 0 outside its table",
       patched([](std::string& f) {
         // Glyph 0 runs from the first "loca" offset to the second, so moving the second past the
         // table breaks that glyph.
         const std::size_t loca = Get32(f, Entry(f, "loca") + 8);
         const std::uint32_t past = Get32(f, Entry(f, "glyf") + 12) + 1000;
         // The format field in "head" picks the width of the offsets: nonzero means 4 bytes each,
         // zero means 2 bytes holding half the offset. With a 5000-byte table, 6000 is written as
         // 6000 or as 3000.
         if (Get16(f, Get32(f, Entry(f, "head") + 8) + 50)) Put32(f, loca + 4, past);
         else Put16(f, loca + 2, past / 2);
       }),
       "glyph 0 lies outside its table"},
      {"a character map outside its table",
       patched([](std::string& f) {
         const std::size_t cmap = Get32(f, Entry(f, "cmap") + 8);
         // Every 8-byte record gets the bad offset, so the result does not depend on which
         // character map the checker picks.
         for (unsigned i = 0; i < Get16(f, cmap + 2); ++i) Put32(f, cmap + 4 + 8 * i + 4, 0x7fffff00);
       }),
       "its character map lies outside its table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto refused = FontFiles::Check(c.bytes);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
    // Bake has to refuse by itself, without the caller having run Check first.
    EXPECT_FALSE(FontFiles::Bake(c.bytes, 18, error));
  }
}

// The inputs of past fuzz findings: each goes through every decoder without a sanitizer report,
// and the fonts among them are refused for what was wrong.
TEST(AssetDecodersTest, PastFuzzFindingsAreRefused) {
  const fs::path dir = fs::path(TORVANE_SOURCE_ASSETS).parent_path() / "fuzz" / "regressions";
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = Slurp(entry.path());
    std::string error;
    // Only fonts that pass Check are baked here, at a small and a large size. The results are
    // ignored: a crash, a hang or a sanitizer report is what would fail.
    if (!FontFiles::Check(bytes)) {
      FontFiles::Bake(bytes, 13, error);
      FontFiles::Bake(bytes, 100, error);
    }
    ImageFiles::Decode(bytes, true, error);
    // The same bytes are tried both as glTF text and as binary GLB, since the flag and not the
    // content selects the reader.
    Models::Decode(bytes, false, "m", error);
    Models::Decode(bytes, true, "m", error);
  }
  struct Case {
    const char* file;
    const char* refusal;
  } fonts[] = {
      {"font-glyph0-outside-glyf", "glyph 0 lies outside its table"},
      // A composite placed past its box: the baker's rasteriser asserted on it.
      {"font-component-outside-box", "has points outside its box"},
  };
  // Being refused is not enough for these two: the reason must name the flaw that the file stands
  // for.
  for (const Case& c : fonts) {
    const auto refused = FontFiles::Check(Slurp(dir / c.file));
    ASSERT_TRUE(refused.has_value()) << c.file;
    EXPECT_NE(refused->find(c.refusal), std::string::npos) << c.file << ": " << *refused;
  }
}

}  // namespace
}  // namespace torvane::engine
