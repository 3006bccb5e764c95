#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace torvane::engine {

/// The sound clips of a run by name. The host keeps one, loaded from the assets, and installs it
/// in each run (a scenario run gets a fresh one per file); tests get one per test.
struct AudioClipTable {
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

/// The current run's clips (its AudioClipTable), shared by every scene of the run. Registering
/// without a table installed throws MissingService; a lookup then finds nothing.
class AudioClips {
 public:
  AudioClips() = delete;

  /// Registers (or re-times) a clip of `lengthSeconds`; a negative length is refused with an error.
  static bool Register(const std::string& name, double lengthSeconds);
  /// Gives a registered clip its samples; the length follows from them. Registers the clip if needed.
  static bool SetSamples(const std::string& name, std::vector<float> samples, int sampleRate, int channels);
  /// The clip, or null when no clip has that name.
  static std::shared_ptr<const AudioClip> Find(std::string_view name);
  static std::vector<std::string> Names();
  static void Clear();
};

}  // namespace torvane::engine
