#pragma once
#include <vector>

#include "engine/core/vector.h"

namespace torvane::engine {

enum class NavPathStatus {
  Complete,  ///< reaches the destination
  Partial,   ///< ends at the reachable point closest to the destination
  Invalid,   ///< no path: an end lies off the mesh, or there is no mesh
};

/// A path over the navigation mesh: corner points from start to end.
struct NavPath {
  std::vector<Vec3> corners;
  NavPathStatus status = NavPathStatus::Invalid;

  void ClearCorners() {
    corners.clear();
    status = NavPathStatus::Invalid;
  }
  /// Sum of the straight segments between the corners.
  float Length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
  }
};

}  // namespace torvane::engine
