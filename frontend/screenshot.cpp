/*
 * Saves the back buffer as a PNG, writes a frame's labels as tab-separated text, and picks an
 * unused file name from the local time. The functions share no state, but only Capture creates the
 * folder, so labels going into a new one must be written after it.
 */
#include "frontend/screenshot.h"

#include "frontend/gl.h"
#include <stb_image_write.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "engine/log/log.h"

namespace torvane::frontend {

bool Screenshot::Capture(const std::filesystem::path& file, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 3));
  // Packs rows without padding: at width 3 a row is 9 bytes, where OpenGL's default alignment of 4
  // would make it 12 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // OpenGL returns the bottom row first and a PNG starts at the top. The setting is global to stb
  // and stays on.
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3)) {
    engine::Log::Errorf("screenshot: {} cannot be written", file.string());
    return false;
  }
  engine::Log::Infof("screenshot: {}", file.string());
  return true;
}

bool Screenshot::WriteLabels(const std::filesystem::path& file, const std::vector<DrawnText>& texts) {
  std::ofstream out(file);
  for (const auto& t : texts) {
    std::string text = t.text;
    for (char& c : text)
      if (c == '\t' || c == '\n') c = ' ';
    out << t.x << '\t' << t.y << '\t' << t.width << '\t' << t.height << '\t' << t.color.r << '\t' << t.color.g << '\t'
        << t.color.b << '\t' << t.color.a << '\t' << text << '\t' << t.path << '\n';
  }
  // Stream errors stick, so this one check also catches a failed open.
  if (!out) engine::Log::Errorf("screenshot: {} cannot be written", file.string());
  return static_cast<bool>(out);
}

std::filesystem::path Screenshot::NextName(const std::filesystem::path& folder) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::error_code ec;
  auto name = folder / (std::string("torvane-") + stamp + ".png");
  // A second name within the same second ends in -2. A failed lookup counts as not taken and ends
  // the loop.
  for (int i = 2; std::filesystem::exists(name, ec); ++i)
    name = folder / (std::string("torvane-") + stamp + "-" + std::to_string(i) + ".png");
  return name;
}

}  // namespace torvane::frontend
