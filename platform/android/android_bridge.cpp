/*
 * Stands in for the system's runtime permissions with in-memory state: one set of granted names,
 * one of blocked names, and a scripted answer for names in neither. A request settles its outcome
 * and updates the sets before it returns, while the matching callback goes through the main-thread
 * queue. Code that checks right after requesting can therefore see the new state before its
 * callback has run. Checks and requests share one call log.
 */
#include "platform/android/android_bridge.h"

#include "engine/core/run_context.h"

#include "engine/core/main_thread.h"

namespace torvane::platform {
namespace {
}  // namespace

// The match is exact and case-sensitive, so "Granted" gives nothing.
std::optional<PermissionAnswer> PermissionAnswerFromName(std::string_view name) {
  if (name == "granted") return PermissionAnswer::Granted;
  if (name == "denied") return PermissionAnswer::Denied;
  if (name == "denied-and-dont-ask-again") return PermissionAnswer::DeniedAndDontAskAgain;
  return std::nullopt;
}

std::string_view ToString(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::Granted: return "granted";
    case PermissionAnswer::Denied: return "denied";
    case PermissionAnswer::DeniedAndDontAskAgain: return "denied-and-dont-ask-again";
  }
  return "unknown";
}

AndroidBridge& AndroidBridge::Current() { return engine::RunContext::Current().Get<AndroidBridge>(); }

void AndroidBridge::SetCurrent(AndroidBridge* bridge) {
  // Clearing does nothing when there is no run context.
  if (bridge) engine::RunContext::Current().Provide<AndroidBridge>(*bridge);
  else if (auto* context = engine::RunContext::CurrentOrNull()) context->Withdraw<AndroidBridge>();
}

bool AndroidBridge::HasUserAuthorizedPermission(const std::string& permission) {
  calls_.push_back({Call::Kind::Check, permission, false});
  return granted_.contains(permission);
}

void AndroidBridge::RequestUserPermission(const std::string& permission, PermissionCallbacks callbacks) {
  PermissionAnswer answer;
  bool dialog = false;
  if (granted_.contains(permission)) {
    answer = PermissionAnswer::Granted;
  } else if (blocked_.contains(permission)) {
    answer = PermissionAnswer::DeniedAndDontAskAgain;
  } else {
    dialog = true;
    answer = answer_;
    // A plain Denied is stored in neither set, so the next request for that permission shows a
    // dialog again.
    if (answer == PermissionAnswer::Granted) granted_.insert(permission);
    if (answer == PermissionAnswer::DeniedAndDontAskAgain) blocked_.insert(permission);
  }
  calls_.push_back({Call::Kind::Request, permission, dialog});
  std::function<void(const std::string&)> callback;
  switch (answer) {
    case PermissionAnswer::Granted: callback = std::move(callbacks.PermissionGranted); break;
    case PermissionAnswer::Denied: callback = std::move(callbacks.PermissionDenied); break;
    case PermissionAnswer::DeniedAndDontAskAgain: callback = std::move(callbacks.PermissionDeniedAndDontAskAgain); break;
  }
  if (!callback) return;
  // The task owns the callback and a copy of the name, so it relies on neither the bridge nor the
  // caller's string.
  engine::MainThread::Post([callback = std::move(callback), permission] { callback(permission); });
}

// Granting also lifts a block, which keeps a name out of both sets at once. After a revocation the
// name is in neither, so the next request shows a dialog.
void AndroidBridge::SetPermissionGranted(const std::string& permission, bool granted) {
  if (granted) {
    granted_.insert(permission);
    blocked_.erase(permission);
  } else {
    granted_.erase(permission);
  }
}

void AndroidBridge::Reset() {
  answer_ = PermissionAnswer::Granted;
  granted_.clear();
  blocked_.clear();
  calls_.clear();
}

}  // namespace torvane::platform
