#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/input_mapper.h"

namespace torvane::frontend {

class AdvertSource;

/// The stored preference naming the graphics quality (RenderQuality::Level as a number).
inline constexpr const char* kGraphicsQualityKey = "GraphicsQuality";

/// How the desktop window starts and what it does on its own.
struct DesktopOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  /// Seconds of real time after which `screenshotFile` is written and the game quits; < 0: never.
  double screenshotAfter = -1;
  std::filesystem::path screenshotFile;
  /// Clicks made at these seconds of real time, at window points (automation and checks).
  struct Click {
    double seconds;
    int x, y;
  };
  std::vector<Click> clicks;
  /// Where F12 writes its pictures.
  std::filesystem::path screenshotFolder;
  /// Textures for materials (NAME.png).
  std::filesystem::path textureFolder;
  std::filesystem::path fontFolder;
  /// The user's controller mappings, read when present.
  std::filesystem::path controllerMappings;
};

/// What the loop needs from the program around it.
struct DesktopHooks {
  /// Runs one frame of the game with this much real time.
  std::function<void(double seconds)> frame;
  /// The tilt the gyroscope control scheme steers with, every frame (-1 .. 1).
  std::function<void(float tilt)> tilt;
  /// Before the window closes: the store is saved here.
  std::function<void()> quit;
  /// Conditions the input bindings' controls may name.
  BindingConditions conditions;
  /// Controls pressed when the window loses the focus (the level's pause button), each only when
  /// it is shown and within reach of a press, so a pause already shown stays as it is.
  std::vector<std::string> pauseOnFocusLoss;
  /// The advert network to show; may be null.
  AdvertSource* adverts = nullptr;
};

/// The desktop game: opens the window, then every frame feeds window, keyboard, mouse and
/// controller input to the engine, runs the game's frame with the real frame time, draws the 3D
/// view, the interface and the adverts, and holds the frame rate. Closing the window, Ctrl-C or
/// the game's own quit end it cleanly.
class DesktopLoop {
 public:
  DesktopLoop(DesktopOptions options, DesktopHooks hooks);
  ~DesktopLoop();
  DesktopLoop(const DesktopLoop&) = delete;
  DesktopLoop& operator=(const DesktopLoop&) = delete;

  /// Opens the window, sound and renderer; false with `error` set when there is no display.
  bool Open(std::string& error);
  /// Plays until the game quits; returns the exit status.
  int Run();

  /// The interface scale for a window of this many pixels: the interface is laid out on a
  /// screen of at least 1280 x 720 units, scaled to fit.
  static float InterfaceScale(int pixelWidth, int pixelHeight);

 private:
  void ApplySettings();
  void Navigate();
  struct Parts;
  bool Frame(double seconds);
  void Render(double seconds);

  DesktopOptions options_;
  DesktopHooks hooks_;
  std::unique_ptr<Parts> parts_;
  void PushClicks();

  double elapsed_ = 0;
  std::size_t nextClick_ = 0;
  bool clickHeld_ = false;
  bool quit_ = false;
  bool screenshotFailed_ = false;
};

}  // namespace torvane::frontend
