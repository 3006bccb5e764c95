/*
 * Turns texture names into small numbers that the renderer can look up as GL textures. Find takes
 * a name through its cache, then a PNG in the folder, then a pattern painted in code, and uploads
 * the first image it gets. Numbers start at 1 and 0 stands for no texture. Both Find and the
 * destructor call GL, so its context must be current for them.
 */
#include "frontend/texture_library.h"

#include "frontend/gl.h"

#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/render/image_files.h"

namespace torvane::frontend {

namespace {

// Clamps first, so painters may overshoot 1, then rounds to the nearest: 0.5 becomes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// Repeatable grain in 0..1 for pixel (x, y).
float Grain(int x, int y) {
  // Unsigned arithmetic wraps by definition, so the same pixel gives the same grain on each run.
  // Only the low 16 bits of the mix are used, hence the division by 65535.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Calls `colour` once per pixel with u, v and the grain. u and v start at 0 and stay below 1. Row
// 0 is v = 0, which GL takes as the bottom row.
template <class F>
TextureImage Paint(int w, int h, F&& colour) {
  TextureImage img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 4))};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only alpha has a starting value, so each painter must set r, g and b for every pixel.
      float r, g, b, a = 1;
      colour(static_cast<float>(x) / static_cast<float>(w), static_cast<float>(y) / static_cast<float>(h), Grain(x, y),
             r, g, b, a);
      std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * w + x) * 4)];
      p[0] = Byte(r);
      p[1] = Byte(g);
      p[2] = Byte(b);
      p[3] = Byte(a);
    }
  return img;
}

}  // namespace

// Returns an empty image for a name it does not know, which Find takes as "no such texture".
TextureImage TextureLibrary::Pattern(const std::string& name) {
  if (name == "road" || name == "asphalt") {
    const bool lines = name == "road";
    // u across the road, v along it: edge lines and a dashed centre line.
    return Paint(128, 128, [lines](float u, float v, float n, float& r, float& g, float& b, float& a) {
      // Real colours: a road material is usually left white.
      const float c = 0.30f + 0.06f * n;
      r = g = b = c;
      (void)a;
      if (!lines) return;
      const bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
      // Painted on the lower half of v only, so repeating the texture along the road makes the
      // dashes.
      const bool centre = std::abs(u - 0.5f) < 0.015f && v < 0.5f;
      if (edge) r = g = b = 0.92f;
      if (centre) r = 0.95f, g = 0.8f, b = 0.2f;
    });
  }
  if (name == "ground")
    // Near-white grain and soft blotches that tint the terrain's own colour: it reads as a
    // surface at speed without a second read or any work per pixel beyond the one look-up.
    return Paint(64, 64, [](float u, float v, float n, float& r, float& g, float& b, float&) {
      constexpr float kTau = 6.2831853f;
      // Stays within 0 and 1, as the two sines add up to at most 2 either way. The waves make
      // whole turns across u and v, so the blotches meet at the edges when the texture repeats.
      const float blotch = 0.5f + 0.25f * (std::sin(u * kTau * 2 + 1.3f * std::sin(v * kTau)) +
                                           std::sin(v * kTau * 3 + 0.7f * std::cos(u * kTau * 2)));
      r = g = b = 0.84f + 0.08f * blotch + 0.1f * n;
    });
  if (name == "checker")
    return Paint(64, 64, [](float u, float v, float, float& r, float& g, float& b, float&) {
      // The halves differ in two opposite quarters, which come out white.
      r = g = b = ((u < 0.5f) != (v < 0.5f)) ? 1.0f : 0.15f;
    });
  if (name == "stripes")
    return Paint(64, 64, [](float u, float, float, float& r, float& g, float& b, float&) {
      const bool on = std::fmod(u * 4, 1.0f) < 0.5f;
      r = 1;
      g = b = on ? 1.0f : 0.1f;
    });
  if (name == "arrow")
    return Paint(64, 64, [](float u, float v, float, float& r, float& g, float& b, float& a) {
      // A chevron pointing along +v, on a see-through ground.
      const float d = std::abs(u - 0.5f);
      // Constant t means v falls as d grows: for t = 0.5, v is 0.5 in the middle and 0.1 at d =
      // 0.4. The tip therefore leads along +v, and fmod lets the chevron wrap round.
      const float t = std::fmod(v + d, 1.0f);
      const bool on = t > 0.35f && t < 0.65f && d < 0.45f;
      r = g = b = 1;
      a = on ? 1.0f : 0.25f;
    });
  if (name == "grid")
    return Paint(64, 64, [](float u, float v, float, float& r, float& g, float& b, float&) {
      // Lines on two sides are enough, since the next repeat brings the other two.
      const bool line = u < 0.04f || v < 0.04f;
      r = g = b = line ? 0.55f : 1.0f;
    });
  if (name == "bark")
    return Paint(32, 64, [](float u, float v, float n, float& r, float& g, float& b, float&) {
      const float ridge = 0.75f + 0.25f * std::sin(u * 40.0f + n * 2.0f) * std::cos(v * 3.0f);
      r = g = b = ridge * (0.85f + 0.15f * n);
    });
  if (name == "leaves")
    return Paint(64, 64, [](float, float, float n, float& r, float& g, float& b, float&) {
      // Reaches 1.15 at full grain. Byte cuts that to white.
      r = g = b = 0.7f + 0.45f * n * n;
    });
  if (name == "brick")
    return Paint(64, 64, [](float u, float v, float n, float& r, float& g, float& b, float&) {
      const int row = static_cast<int>(v * 8);
      // Odd rows are shifted by half a brick.
      const float uu = std::fmod(u * 4 + (row % 2 ? 0.5f : 0.0f), 1.0f);
      const bool mortar = std::fmod(v * 8, 1.0f) < 0.12f || uu < 0.05f;
      r = g = b = mortar ? 1.0f : 0.75f + 0.15f * n;
    });
  if (name == "window")
    return Paint(64, 64, [](float u, float v, float, float& r, float& g, float& b, float&) {
      // A facade: rows of glazed windows between walls.
      const float fu = std::fmod(u * 4, 1.0f), fv = std::fmod(v * 4, 1.0f);
      const bool glass = fu > 0.2f && fu < 0.8f && fv > 0.25f && fv < 0.8f;
      if (glass) r = 0.35f, g = 0.5f, b = 0.7f;
      else r = g = b = 1.0f;
    });
  return {};
}

TextureLibrary::~TextureLibrary() {
  // Skipped when nothing was uploaded, so an unused library makes no GL call here.
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

int TextureLibrary::Find(const std::string& name) {
  if (auto it = numbers_.find(name); it != numbers_.end()) return it->second;
  TextureImage img;
  const auto file = folder_ / (name + ".png");
  std::error_code ec;
  // Names with a slash or backslash, and "..", are not looked up in the folder. They can still
  // match a pattern, and otherwise end as missing.
  const bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "..";
  // With the error code, exists returns false on a failure instead of throwing.
  if (!folder_.empty() && plain && std::filesystem::exists(file, ec)) {
    std::string error;
    if (auto decoded = engine::ImageFiles::Load(file, /*bottomUp=*/true, error))
      img = {decoded->width, decoded->height, std::move(decoded->rgba)};
    else
      engine::Log::Errorf("renderer: the texture {} cannot be read: {}", file.string(), error);
  }
  // Also reached when the file could not be read, so a pattern of the same name then takes its
  // place.
  if (img.rgba.empty()) img = Pattern(name);
  if (img.rgba.empty()) {
    if (reported_.insert(name).second) engine::Log::Warningf("renderer: there is no texture named '{}'", name);
    // The miss is remembered too: later calls return 0 from the cache, and a file added afterwards
    // is not noticed.
    numbers_[name] = 0;
    return 0;
  }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // Needed because the minifying filter below reads the smaller levels.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  textures_.push_back(tex);
  // The size after the push, so the first texture is 1 and its place in the list is the number
  // less one.
  const int number = static_cast<int>(textures_.size());
  numbers_[name] = number;
  return number;
}

unsigned TextureLibrary::GlTexture(int number) const {
  // Gives 0, GL's name for no texture, for 0 and for numbers outside the list.
  return number >= 1 && number <= static_cast<int>(textures_.size()) ? textures_[static_cast<std::size_t>(number - 1)] : 0;
}

}  // namespace torvane::frontend
