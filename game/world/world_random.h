#pragma once

namespace torvane::game::world {

/// A whole number drawn uniformly from [low, high], from this run's generator.
int RandomRange(int low, int high);

}  // namespace torvane::game::world
