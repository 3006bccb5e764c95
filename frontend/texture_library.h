#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace torvane::frontend {

/// RGBA pixels of a texture, rows from the bottom.
struct TextureImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The textures materials name, as OpenGL textures numbered from 1. A name is looked up first as
/// `NAME.png` in the textures folder, then among the built-in patterns ("road", "asphalt",
/// "checker", "stripes", "arrow", "grid", "bark", "leaves", "brick", "window"); an unknown name is
/// reported once and draws untextured.
class TextureLibrary {
 public:
  explicit TextureLibrary(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}
  TextureLibrary(const TextureLibrary&) = delete;
  TextureLibrary& operator=(const TextureLibrary&) = delete;
  ~TextureLibrary();

  /// The texture number for a name, 0 when there is none (needs a current GL context).
  int Find(const std::string& name);
  /// The OpenGL texture of a number from Find.
  unsigned GlTexture(int number) const;

  /// A built-in pattern, or an empty image for an unknown name (no GL needed).
  static TextureImage Pattern(const std::string& name);

 private:
  std::filesystem::path folder_;
  std::map<std::string, int> numbers_;
  std::vector<unsigned> textures_;
  std::set<std::string> reported_;
};

}  // namespace torvane::frontend
