/*
 * Packs a folder's PNG files into one RGBA image and answers lookups by sprite name. Load does all
 * the work in order: decode the files, sort them, assign each a place on a shelf, size the image,
 * then copy the pixels and record the texture coordinates. Find, names and Missing only read the
 * frame map that Load filled, so before the first Load they see an empty atlas.
 */
#include "frontend/ui_sprites.h"

#include <algorithm>
#include <cstring>

#include "engine/log/log.h"
#include "engine/render/image_files.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"

namespace torvane::frontend {

namespace {
constexpr int kAtlasWidth = 1024;
// Transparent pixels around each sprite, so filtering never bleeds a neighbour in.
constexpr int kMargin = 2;

struct Loaded {
  std::string name;
  int w, h;
  std::vector<std::uint8_t> rgba;
};
}  // namespace

int SpriteAtlas::Load(const std::filesystem::path& folder) {
  folder_ = folder;
  frames_.clear();
  std::vector<Loaded> sprites;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    if (e.path().extension() != ".png") continue;
    std::string error;
    auto image = engine::ImageFiles::Load(e.path(), /*bottomUp=*/false, error);
    // The largest accepted side is 1024 - 2 * 2 = 1020 pixels, so a sprite with its margins always
    // fits on an empty shelf. Resetting the image sends it through the same report as a failed
    // decode.
    if (image && (image->width > kAtlasWidth - 2 * kMargin || image->height > kAtlasWidth - 2 * kMargin)) {
      error = "larger than the atlas";
      image.reset();
    }
    if (!image) {
      engine::Log::Errorf("interface: the sprite {} cannot be read: {}", e.path().string(), error);
      continue;
    }
    sprites.push_back({e.path().stem().string(), image->width, image->height, std::move(image->rgba)});
  }
  if (ec) engine::Log::Errorf("interface: the sprite folder {} cannot be read: {}", folder.string(), ec.message());
  // Shelves, tallest first.
  std::sort(sprites.begin(), sprites.end(), [](const Loaded& a, const Loaded& b) {
    // The name breaks ties between equal heights, so the layout does not depend on the order in
    // which the directory lists its files.
    return a.h != b.h ? a.h > b.h : a.name < b.name;
  });
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = 0, y = 0, shelf = 0;
  for (const Loaded& s : sprites) {
    const int w = s.w + 2 * kMargin, h = s.h + 2 * kMargin;
    // A full shelf is closed and the next starts below its tallest sprite.
    if (x + w > kAtlasWidth) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    places.push_back({x + kMargin, y + kMargin});
    x += w;
    shelf = std::max(shelf, h);
  }
  width_ = kAtlasWidth;
  // The height is the smallest power of two that holds the last shelf: a single sprite 100 high
  // takes 104 with margins and gives 128. With no sprites it stays 1, leaving one transparent row.
  height_ = 1;
  while (height_ < y + shelf) height_ *= 2;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const Loaded& s = sprites[i];
    const Place p = places[i];
    for (int row = 0; row < s.h; ++row)
      std::memcpy(&pixels_[(static_cast<std::size_t>(p.y + row) * width_ + p.x) * 4],
                  &s.rgba[static_cast<std::size_t>(row) * s.w * 4], static_cast<std::size_t>(s.w) * 4);
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    frames_[s.name] = {static_cast<float>(p.x) / W, static_cast<float>(p.y) / H, static_cast<float>(p.x + s.w) / W,
                       static_cast<float>(p.y + s.h) / H, s.w, s.h};
  }
  return static_cast<int>(frames_.size());
}

// The pointer refers into the frame map, so it is valid only until the next Load clears it.
const SpriteFrame* SpriteAtlas::Find(std::string_view name) const {
  const auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  for (const auto& [name, frame] : frames_) out.push_back(name);
  return out;
}

std::vector<std::string> SpriteAtlas::Missing(const engine::World& world) const {
  std::vector<std::string> out;
  world.ForEachObject([&](engine::GameObject& o) {
    for (const engine::Image* img : o.GetComponents<engine::Image>())
      if (!img->sprite.empty() && !Find(img->sprite)) out.push_back(o.Path() + " names the sprite \"" + img->sprite + "\"");
    return true;
  });
  return out;
}

}  // namespace torvane::frontend
