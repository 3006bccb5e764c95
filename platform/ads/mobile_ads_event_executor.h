#pragma once
#include <functional>

namespace torvane::platform::ads {

/// The SDK's main-thread queue: actions run at the start of the next network tick.
class MobileAdsEventExecutor {
 public:
  /// Queues an action for the next frame on the main thread. Safe from any thread,
  /// which is what event listeners on the network's own thread need.
  static void ExecuteInUpdate(std::function<void()> action);

 private:
  friend class AdNetwork;
  /// Runs what was queued before the call; actions queued meanwhile wait a tick.
  static void RunPending();
  static void Clear();
};

}  // namespace torvane::platform::ads
