#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

template <class T>
class TypeBuilder;

/// The platforms the game asks about; the desktop and headless runs stand in for the editor.
enum class RuntimePlatform { Editor, Android, IPhonePlayer };

/// The application as the game sees it: frame-rate target, links, quitting, platform, pause and focus.
/// Static state, set by the desktop loop, the command line or a test.
class Application {
 public:
  Application() = delete;

  /// Frames per second the loop aims for; -1 leaves the platform's default.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  /// Opens a web link through the platform's hook; never through a shell. Only https:, http: and
  /// the stores' market: and itms-apps: links are opened; any other is refused with a warning.
  static void OpenURL(const std::string& url);
  /// Whether OpenURL would pass the link on.
  static bool IsOpenableUrl(std::string_view url);
  /// Replaces the hook; null restores the default, which records and logs the link.
  static void SetOpenUrlHandler(std::function<void(const std::string&)> handler);
  /// Links opened through the default hook since the last Reset.
  static const std::vector<std::string>& openedUrls();

  /// Asks the loop to end after the current frame.
  static void Quit();
  static bool quitRequested();

  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform p);
  static bool isEditor() { return platform() == RuntimePlatform::Editor; }
  static bool isMobilePlatform() { return platform() != RuntimePlatform::Editor; }
  /// "Editor", "Android" or "IPhonePlayer" (any case), as given on the command line.
  static std::optional<RuntimePlatform> PlatformFromName(std::string_view name);
  static std::string_view PlatformName(RuntimePlatform p);

  /// The game's version string.
  static std::string version();

  /// The platform paused or resumed the application: remembered, then sent to every active component.
  static void NotifyPause(bool paused);
  /// The application gained or lost focus: remembered, then sent to every active component.
  static void NotifyFocus(bool focused);
  static bool isPaused();
  static bool isFocused();

  /// Back to the start-up state (tests, a relaunch in a scenario).
  static void Reset();

  static void Register(TypeBuilder<Application>& t);
};

}  // namespace torvane::engine
