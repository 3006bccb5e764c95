#pragma once
#include <functional>

namespace torvane::engine {

/// Work handed to the main thread: run at the start of the next frame, in the
/// order posted. Safe to post from any thread.
class MainThread {
 public:
  static void Post(std::function<void()> action);
  /// Runs everything posted before this call; work posted meanwhile waits a frame.
  static void Drain();
  static void Clear();
};

}  // namespace torvane::engine
