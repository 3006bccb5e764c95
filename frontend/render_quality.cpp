#include "frontend/render_quality.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace torvane::frontend {

RenderQuality RenderQuality::For(Level level, bool software) {
  if (software) {
    // Every pixel costs CPU time here: the 3D view is drawn at a quarter of the window's pixels
    // (or fewer) and stretched over it, with a small shadow map.
    switch (level) {
      case Level::Low: return {level, 0.4f, 0, 0, false};
      case Level::Medium: return {level, 0.5f, 512, 36, false};
      case Level::High: return {level, 1.0f, 1024, 48, false};
    }
  }
  switch (level) {
    case Level::Low: return {level, 0.7f, 0, 0, false};
    case Level::Medium: return {level, 1.0f, 512, 36, false};
    case Level::High: return {level, 1.0f, 2048, 60, true};
  }
  return {};
}

std::optional<RenderQuality::Level> RenderQuality::Parse(std::string_view name) {
  if (name == "low") return Level::Low;
  if (name == "medium") return Level::Medium;
  if (name == "high") return Level::High;
  return std::nullopt;
}

const char* RenderQuality::Name(Level level) {
  switch (level) {
    case Level::Low: return "low";
    case Level::Medium: return "medium";
    case Level::High: return "high";
  }
  return "medium";
}

bool RenderQuality::IsSoftwareRenderer(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "swrast", "lavapipe"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace torvane::frontend
