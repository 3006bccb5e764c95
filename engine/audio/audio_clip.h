#pragma once
#include <memory>
#include <string>
#include <vector>

namespace torvane::engine {

/// A named sound asset. Its length is what playback timing follows; the samples arrive
/// with the asset loader or the front end, and a headless run may have none.
struct AudioClip {
  std::string name;
  double length = 0;  // seconds
  int sampleRate = 0;
  int channels = 0;
  /// Interleaved samples in -1..1; null until loaded.
  std::shared_ptr<const std::vector<float>> samples;
};

}  // namespace torvane::engine
