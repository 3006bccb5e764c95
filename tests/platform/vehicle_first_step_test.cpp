// A car's first fixed step builds its wheels; what it does then may depend on nothing but the
// world, not on what happens to lie in memory, which differs from one run of the game to the next.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::Vec3;

/// A car rolling with nobody at the pedals from its very first step, where engine braking acts at
/// once: FNV-1a over the bits of the pose and motion of its chassis and wheels after a second.
std::uint64_t RollIdle() {
  VehicleWorld w;
  VehicleController* car = VehicleWorld::Car("Car", {0, -0.05f, 0});  // wheels on the ground at once
  car->playerInput = false;
  car->body()->SetVelocity({0, 0, 3});
  w.Steps(60);
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](Vec3 v) {
    for (float f : {v.x, v.y, v.z})
      for (int i = 0; i < 4; ++i) h = (h ^ ((std::bit_cast<std::uint32_t>(f) >> (8 * i)) & 0xff)) * 1099511628211ull;
  };
  mix(car->transform().position());
  mix(car->body()->velocity());
  mix(car->body()->angularVelocity());
  for (VehicleWheel* wheel : car->gameObject()->GetComponentsInChildren<VehicleWheel>()) mix(wheel->transform().position());
  return car->wheelsOnGround() == 4 ? h : 0;
}

// Each child is a fresh run of this binary, with its own randomised addresses and so other
// leftovers in its stack and heap; one in a few such runs came out different before.
TEST(VehicleFirstStepTest, AnIdleCarRollsTheSameInEveryRunOfTheGame) {
  const std::uint64_t here = RollIdle();
  if (std::getenv("TORVANE_ROLL_ONCE")) {
    std::printf("rolled %016llx\n", static_cast<unsigned long long>(here));
    return;
  }
  ASSERT_NE(here, 0u) << "the car did not land on its four wheels";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "TORVANE_ROLL_ONCE=1 '" + self +
                              "' --gtest_filter=VehicleFirstStepTest.AnIdleCarRollsTheSameInEveryRunOfTheGame 2>/dev/null";
  for (int run = 0; run < 24; ++run) {
    std::FILE* child = popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    unsigned long long rolled = 0;
    char line[256];
    while (std::fgets(line, sizeof line, child)) std::sscanf(line, "rolled %llx", &rolled);
    EXPECT_EQ(pclose(child), 0) << "run " << run;
    EXPECT_EQ(rolled, here) << "run " << run;
  }
}

}  // namespace
}  // namespace torvane::platform::testing
