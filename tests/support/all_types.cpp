// The test binary does what the host does at start-up: registers the game's classes once,
// and gives every test a run of its own, so no test sees another's run-wide values.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/all_types.h"
#include "tests/support/test_run.h"

namespace {

class FreshRunPerTest : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { run_ = std::make_unique<torvane::test_support::TestRun>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { run_.reset(); }

 private:
  std::unique_ptr<torvane::test_support::TestRun> run_;
};

const bool kRegistered = [] {
  torvane::test_support::RegisterAllTypes();
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRunPerTest);
  return true;
}();

}  // namespace
