#pragma once
#include <functional>

#include "platform/ads/initialization_status.h"

namespace torvane::platform::ads {

/// Start-up and global options of the advertising SDK, served by the current AdNetwork.
class MobileAds {
 public:
  /// Starts the SDK. onComplete runs inside the next network tick, always on the main thread.
  static void Initialize(std::function<void(InitializationStatus)> onComplete);
  /// On: load results and advert events are raised on the main thread, inside the tick.
  /// Off (the SDK's default): they are raised on the network's own thread while the tick waits.
  static void SetEventsOnMainThread(bool on);
  static bool EventsOnMainThread();
};

}  // namespace torvane::platform::ads
