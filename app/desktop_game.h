#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace torvane::app {

class GameHost;

/// What the command line asks of the desktop window.
struct DesktopRunOptions {
  bool fullscreen = false;
  int width = 1280, height = 720;
  /// Seconds of real time, then a screenshot to `screenshotFile` and quit; < 0: never.
  double screenshotAfter = -1;
  std::filesystem::path screenshotFile;
  /// A scene to start in instead of the launch scene; empty for the launch scene.
  std::string startScene;
  /// "SECONDS,X,Y" entries: clicks at window points after that much real time.
  std::vector<std::string> clicks;
  /// KEY=NUMBER entries stored before the game starts.
  std::vector<std::string> storedValues;
};

/// The conditions the input bindings' controls may name on the desktop ("PlayerAwaitsBrake":
/// the player's car is waiting for its first touch of the brake).
std::map<std::string, std::function<bool()>, std::less<>> DesktopBindingConditions();

/// Whether this build has the desktop window.
bool DesktopAvailable();

/// Plays the game in a window: the host's game with the desktop's input, sound, rendering and
/// on-screen test adverts. With no display it prints one line naming --headless and returns 1.
int RunDesktop(GameHost& host, const DesktopRunOptions& options);

}  // namespace torvane::app
