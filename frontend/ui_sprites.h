#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {
class World;
}

namespace torvane::frontend {

/// Where one sprite lies in the atlas, in texture coordinates (v down), and its size in pixels.
struct SpriteFrame {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int width = 0, height = 0;
};

/// The interface's sprites: every PNG of a folder (the sprite's name is the file's name without
/// `.png`) packed into one RGBA image with a margin around each, so one texture draws them all.
/// Needs no GL; the interface renderer uploads `pixels()`.
class SpriteAtlas {
 public:
  /// Loads and packs the folder; a file that does not decode is reported by name and left out.
  /// Returns the number of sprites packed.
  int Load(const std::filesystem::path& folder);

  const SpriteFrame* Find(std::string_view name) const;
  int width() const { return width_; }
  int height() const { return height_; }
  /// RGBA rows from the top.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  std::vector<std::string> names() const;
  const std::filesystem::path& folder() const { return folder_; }

  /// "PATH names the sprite "NAME"" for every image in the world (shown or not) whose sprite is
  /// not in the atlas.
  std::vector<std::string> Missing(const engine::World& world) const;

 private:
  std::filesystem::path folder_;
  std::map<std::string, SpriteFrame, std::less<>> frames_;
  std::vector<std::uint8_t> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace torvane::frontend
