#pragma once
#include <cstdint>

namespace torvane::bench {

/// A small fixed-seed generator, so every run measures the same scene.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  float Next(float lo, float hi) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return lo + (hi - lo) * static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  std::uint64_t state_;
};

}  // namespace torvane::bench
