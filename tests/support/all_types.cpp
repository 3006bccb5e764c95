// The test binary registers the game's classes before any test runs, as the host does.
#include "tests/support/all_types.h"

namespace {
const bool kRegistered = torvane::testing::RegisterAllTypes();
}  // namespace
