#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::platform {

/// How the user answers a runtime-permission dialog.
enum class PermissionAnswer { Granted, Denied, DeniedAndDontAskAgain };

/// "granted", "denied" or "denied-and-dont-ask-again" as a setting spells it; nothing otherwise.
std::optional<PermissionAnswer> PermissionAnswerFromName(std::string_view name);
std::string_view ToString(PermissionAnswer answer);

/// The three ways a permission request ends; each receives the permission name. Any may be empty.
struct PermissionCallbacks {
  std::function<void(const std::string&)> PermissionGranted;
  std::function<void(const std::string&)> PermissionDenied;
  std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
};

/// The game's door to the Android runtime-permission interface. Off the device the permission
/// state and the user's answer come from settings, and every call is recorded.
/// Main thread only.
class AndroidBridge {
 public:
  static constexpr const char* kPostNotifications = "android.permission.POST_NOTIFICATIONS";

  /// One recorded call.
  struct Call {
    enum class Kind { Check, Request };
    Kind kind;
    std::string permission;
    /// Requests only: a dialog was shown (the permission was neither granted nor blocked).
    bool dialogShown = false;
  };

  /// The process-wide bridge: the one set by SetCurrent, otherwise a default one.
  static AndroidBridge& Current();
  /// Replaces the process-wide bridge (not owned); nullptr returns to the default one.
  static void SetCurrent(AndroidBridge* bridge);

  /// Whether the user has granted the permission.
  bool HasUserAuthorizedPermission(const std::string& permission);
  /// Asks the user for the permission. Already granted: answers granted without a dialog;
  /// refused with "don't ask again" before: answers that way without a dialog; otherwise a
  /// dialog is shown and the scripted answer given. The callback runs on the main thread at
  /// the start of a later frame, as the system delivers it.
  void RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks);

  /// The device's side: whether the permission is granted now.
  void SetPermissionGranted(const std::string& permission, bool granted);
  /// The answer the user gives to later dialogs (Granted unless set).
  void SetRequestAnswer(PermissionAnswer answer) { answer_ = answer; }
  PermissionAnswer requestAnswer() const { return answer_; }

  /// Every check and request, oldest first.
  const std::vector<Call>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  /// Back to a fresh device: nothing granted or blocked, answer Granted, no calls recorded.
  void Reset();

 private:
  PermissionAnswer answer_ = PermissionAnswer::Granted;
  std::set<std::string, std::less<>> granted_;
  std::set<std::string, std::less<>> blocked_;  // denied with "don't ask again"
  std::vector<Call> calls_;
};

}  // namespace torvane::platform
