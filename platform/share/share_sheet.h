#pragma once
#include <string>

namespace torvane::platform {

/// What the game hands to the system's share sheet: an Android send intent wrapped in a chooser.
struct ShareIntent {
  static constexpr const char* kActionSend = "android.intent.action.SEND";
  std::string action = kActionSend;
  std::string type;
  /// The subject and text extras.
  std::string subject;
  std::string text;
  /// The chooser's title.
  std::string chooserTitle;
};

/// The native share sheet. Showing it takes the focus from the application until the player
/// has shared or cancelled; the application is told through the engine's focus notification.
/// Main thread only.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;

  /// Opens the chooser for the intent (startActivity on the current activity).
  virtual void StartActivity(const ShareIntent& chooser) = 0;

  /// The run's share sheet; throws engine::MissingService when none is installed.
  static ShareSheet& Current();
  /// Installs the run's share sheet (not owned); null removes it.
  static void SetCurrent(ShareSheet* sheet);
};

}  // namespace torvane::platform
