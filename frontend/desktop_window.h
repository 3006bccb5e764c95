#pragma once
#include <string>
#include <utility>

struct SDL_Window;

namespace torvane::frontend {

/// The game's SDL window with its OpenGL 3.3 core context: resizable, high-DPI aware, vsync on
/// when the driver allows it, and a fullscreen toggle.
class DesktopWindow {
 public:
  DesktopWindow() = default;
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// Opens the window; false with `error` set when there is no display or no suitable OpenGL.
  bool Open(const std::string& title, int width, int height, bool fullscreen, bool vsync, std::string& error);
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  /// A new size in window units, fitted to the work area of the window's display and centred in it.
  void Resize(int width, int height);
  /// The largest size of the same shape as `width` x `height` that fits an area of `areaWidth` x
  /// `areaHeight` with room left for the window's frame and title bar; never larger than asked.
  static std::pair<int, int> FitToArea(int width, int height, int areaWidth, int areaHeight);
  void Swap();

  /// Size in window units (what the mouse reports) and in pixels (what OpenGL draws).
  int width() const;
  int height() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// Dots per inch of the display the window is on, 0 when unknown.
  float dpi() const;
  /// The display's refresh rate in Hz, 0 when unknown.
  int refreshRate() const;
  bool vsync() const { return vsync_; }
  SDL_Window* sdl() const { return window_; }
  const std::string& renderer() const { return renderer_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool sdlVideo_ = false;
  std::string renderer_;
};

}  // namespace torvane::frontend
