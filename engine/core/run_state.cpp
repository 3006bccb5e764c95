/*
 * Collects reset callbacks for the whole process and runs them in registration order on each
 * relaunch.
 */
#include "engine/core/run_state.h"

#include <vector>

namespace torvane::engine {
namespace {
// Built on first use, so static initialisers elsewhere can register in any order.
std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}
}  // namespace

void RunState::OnRelaunch(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void RunState::Relaunch() {
  for (auto& r : Resets()) r();
}

}  // namespace torvane::engine
