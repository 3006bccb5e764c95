#pragma once
#include <functional>
#include <string>

namespace torvane::web {

/// The page around the browser game (web/shell.js): what it found out before the game started,
/// and what the game asks of it. Main thread only.
class BrowserPage {
 public:
  BrowserPage() = delete;

  /// Before SDL starts: fingers become engine touches (the desktop input reads only the mouse
  /// as a finger), and the browser's touches are not also turned into mouse clicks.
  static void InstallTouchInput();

  /// The page's size in CSS pixels (the window size; the canvas has the device's pixels).
  static int viewportWidth();
  static int viewportHeight();
  /// The platform the game should believe it runs on: "android" or "ios" on a touch device,
  /// "editor" elsewhere (or the page address's ?platform=).
  static std::string platformName();

  /// The tilt of the device held in landscape (-1 .. 1); false when the browser gives no
  /// orientation (no sensor, no permission, or a desktop).
  static bool DeviceTilt(float& tilt);

  /// Asks the page to copy the data folder to IndexedDB (coalesced; at most one copy runs).
  static void Persist();

  /// Runs `hidden` when the page is hidden or unloaded (the tab switched, the phone locked, the
  /// tab closed) and `shown` when it is visible again; the page copies the data folder after
  /// `hidden` returns.
  static void OnVisibility(std::function<void()> hidden, std::function<void()> shown);

  /// Hides the loading screen once the first frame is drawn.
  static void FirstFrameDrawn();
};

}  // namespace torvane::web
