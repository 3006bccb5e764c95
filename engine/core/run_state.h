#pragma once
#include <functional>

namespace torvane::engine {

/// Values that live for a whole run of the application (class-wide fields that outlive
/// scenes) register how to return to their launch state, so that a relaunch inside
/// one process — a scenario's `boot`, a test — starts as a fresh process would.
class RunState {
 public:
  static void OnRelaunch(std::function<void()> reset);
  static void Relaunch();
};

}  // namespace torvane::engine
