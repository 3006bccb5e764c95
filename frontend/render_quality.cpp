#include "frontend/render_quality.h"

namespace torvane::frontend {

RenderQuality RenderQuality::For(Level level) {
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

}  // namespace torvane::frontend
