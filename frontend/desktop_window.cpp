/*
 * Brings up SDL video, a window and an OpenGL 3.3 core context in that order, and answers
 * questions about the window's size and display. Open must succeed before the getters, Swap or
 * ToggleFullscreen are used, since they pass the window straight to SDL. FitToArea supplies the
 * sizes for both Open and Resize, which then centre the result in the display's usable area.
 */
#include "frontend/desktop_window.h"

#include <algorithm>
#include <tuple>

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/log/log.h"

namespace torvane::frontend {

namespace {
// What a window manager adds around the window: borders, and a title bar above.
constexpr std::pair<int, int> kFrameAllowance{16, 48};
}  // namespace

// Tears down in reverse order of creation. Each step is guarded, so an Open that stopped halfway
// is undone only as far as it got.
DesktopWindow::~DesktopWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::Open(const std::string& title, int width, int height, bool fullscreen, bool vsync,
                         std::string& error) {
  // Without a display server SDL would try the rest quietly and end up drawing off screen.
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as unset. A named SDL driver passes even without a
  // display server.
  if (!(x11 && *x11) && !(wayland && *wayland) && !(chosen && *chosen)) {
    error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Recorded as soon as the subsystem is up, so the destructor releases it even when a later step
  // fails.
  sdlVideo_ = true;
  // SDL falls back to drawing off screen when there is no display; a player would see nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  // An off-screen driver is accepted only when SDL_VIDEODRIVER names exactly that one, as
  // SDL_VIDEODRIVER=dummy does.
  if ((name == "offscreen" || name == "dummy" || name == "evdev") && !(chosen && name == chosen)) {
    error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The first window fits the desktop's work area (panels and docks left out), centred in it.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  SDL_Rect area{};
  // If the bounds cannot be read, the requested size stays and SDL centres the window itself.
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0) {
    std::tie(width, height) = FitToArea(width, height, area.w, area.h);
    x = area.x + (area.w - width) / 2;
    // Centres window and title bar together: a 540 high window in a 768 high area gets (768 - 540
    // - 48) / 2 + 48 = 138, leaving 90 free above the title bar and 90 below the window. The clamp
    // keeps the top edge from rising above the area.
    y = area.y + std::max(0, (area.h - height - kFrameAllowance.second) / 2 + kFrameAllowance.second);
  }
  window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  fullscreen_ = fullscreen;
  SDL_SetWindowMinimumSize(window_, 320, 180);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  // True only when vsync was asked for and the driver accepted it; a refusal does not fail Open.
  // The swap interval applies to the current context, so this follows its creation.
  vsync_ = vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync) SDL_GL_SetSwapInterval(0);
  // glGetString may return null, which a std::string cannot be assigned from.
  if (const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) renderer_ = r;
  engine::Log::Infof("window: {}x{} ({}x{} pixels) on {}, OpenGL {} on {}, vsync {}", this->width(), this->height(),
                     pixelWidth(), pixelHeight(), name, reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                     renderer_, vsync_ ? "on" : "off");
  return true;
}

std::pair<int, int> DesktopWindow::FitToArea(int width, int height, int areaWidth, int areaHeight) {
  width = std::max(1, width);
  height = std::max(1, height);
  // The tighter of the two directions sets the scale. For 1280 x 720 in an area of 976 x 768,
  // width gives 960 / 1280 = 0.75 and height 720 / 720 = 1, so the result is 960 x 540.
  const double room = std::min(static_cast<double>(areaWidth - kFrameAllowance.first) / width,
                               static_cast<double>(areaHeight - kFrameAllowance.second) / height);
  // Zero or less means the area cannot even hold the frame allowance; the size is then returned
  // unscaled.
  if (room >= 1 || room <= 0) return {width, height};
  return {std::max(1, static_cast<int>(width * room)), std::max(1, static_cast<int>(height * room))};
}

void DesktopWindow::Resize(int width, int height) {
  if (!window_ || fullscreen_) return;
  SDL_Rect area{};
  // SDL reports a negative index on failure; display 0 stands in for it.
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetDisplayUsableBounds(display, &area) == 0 && area.w > 0 && area.h > 0) {
    std::tie(width, height) = FitToArea(width, height, area.w, area.h);
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, area.x + (area.w - width) / 2,
                          area.y + std::max(0, (area.h - height - kFrameAllowance.second) / 2 + kFrameAllowance.second));
  } else {
    SDL_SetWindowSize(window_, width, height);
  }
}

void DesktopWindow::ToggleFullscreen() {
  // Flipped first because the call below reads the new value, and flipped back on failure so that
  // fullscreen() keeps matching the window.
  fullscreen_ = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    engine::Log::Warningf("window: fullscreen cannot be switched: {}", SDL_GetError());
    fullscreen_ = !fullscreen_;
  }
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

int DesktopWindow::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int DesktopWindow::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

// On a high-DPI display this can exceed width(), so mouse positions need scaling before they are
// compared with pixels.
int DesktopWindow::pixelWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int DesktopWindow::pixelHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

float DesktopWindow::dpi() const {
  float d = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, &d, nullptr, nullptr) != 0) return 0;
  return d;
}

int DesktopWindow::refreshRate() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  // SDL may also report a rate of 0 for a mode it does read; FramePacer treats that as unknown and
  // paces at 60 unless a target is set.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

}  // namespace torvane::frontend
