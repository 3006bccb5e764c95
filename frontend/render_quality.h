#pragma once
#include <optional>
#include <string_view>

namespace torvane::frontend {

/// What a frame may spend: the share of the window's resolution the 3D view is drawn at, and the
/// size and reach of the sun's shadow map. Software rendering pays for every pixel.
struct RenderQuality {
  enum class Level { Low, Medium, High };
  Level level = Level::Medium;
  float resolutionScale = 1;
  int shadowMapSize = 512;  // 0: no shadow map (vehicles get a soft patch on the ground instead)
  float shadowRange = 36;    // metres around the eye that receive shadows
  /// Shadow edges filtered from four texels instead of one: soft, at four reads a pixel.
  bool softShadows = false;

  /// The settings of `level` on a graphics card, or on a renderer that rasterises on the CPU
  /// (`software`), where the same level draws fewer pixels: only "high" keeps the full window.
  static RenderQuality For(Level level, bool software = false);
  /// "low", "medium" or "high"; nothing for any other text.
  static std::optional<Level> Parse(std::string_view name);
  static const char* Name(Level level);
  /// Whether an OpenGL renderer's name (GL_RENDERER) is one that rasterises on the CPU.
  static bool IsSoftwareRenderer(std::string_view glRenderer);
};

}  // namespace torvane::frontend
