/*
 * Requests the notification permission through the Android bridge and logs the outcome. Start
 * calls askRequst, which checks the current grant first and goes on to a request only when it is
 * missing. The outcome is stored nowhere.
 */
#include "game/services/notification_permission.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/log/log.h"
#include "platform/android/android_bridge.h"

namespace torvane::game {

using engine::Log;
using platform::AndroidBridge;

void NotificationPermission::Start() { askRequst(); }

void NotificationPermission::askRequst() {
  AndroidBridge& bridge = AndroidBridge::Current();
  const std::string permission = AndroidBridge::kPostNotifications;
  // Returning here means that an existing grant leads to no request and none of the callbacks
  // below are set up.
  if (bridge.HasUserAuthorizedPermission(permission)) {
    Log::Info("permission granted!!");
    return;
  }
  // The answers only log: they may arrive after this component is gone.
  platform::PermissionCallbacks callbacks;
  callbacks.PermissionGranted = [](const std::string& name) { Log::Info(name + " PermissionGranted"); };
  callbacks.PermissionDenied = [](const std::string& name) { Log::Info(name + " PermissionDenied"); };
  callbacks.PermissionDeniedAndDontAskAgain = [](const std::string& name) {
    Log::Info(name + " PermissionDeniedAndDontAskAgain");
  };
  // One of three separate callbacks tells a plain refusal from a lasting one.
  bridge.RequestUserPermission(permission, std::move(callbacks));
}

void NotificationPermission::Register(engine::TypeBuilder<NotificationPermission>& t) {
  t.Op("askRequst", &NotificationPermission::askRequst);
}

namespace {
}

}  // namespace torvane::game
