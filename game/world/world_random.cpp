#include "game/world/world_random.h"

#include <optional>
#include <random>

#include "engine/core/run_value.h"

namespace torvane::game::world {

namespace {
// Seeded on first use in each run.
engine::RunValue<std::optional<std::mt19937>> g_generator;
}  // namespace

int RandomRange(int low, int high) {
  std::optional<std::mt19937>& generator = g_generator;
  if (!generator) generator.emplace(std::random_device{}());
  return std::uniform_int_distribution<int>(low, high)(*generator);
}

}  // namespace torvane::game::world
