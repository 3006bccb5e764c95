#pragma once
#include "engine/core/run_context.h"

namespace torvane::testing {

/// One run for one test: a fresh run context with the test doubles of the outside world
/// installed. The test binary makes one around every test; a test that needs a second
/// (a relaunch) makes its own, which nests on top.
class TestRun {
 public:
  TestRun() = default;
  engine::RunContext& context() { return context_; }

 private:
  engine::RunContext context_;
};

}  // namespace torvane::testing
