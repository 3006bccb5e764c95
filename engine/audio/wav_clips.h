#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace torvane::engine {

/// Sound clips stored as RIFF WAVE files: PCM of 8, 16, 24 or 32 bits, or 32-bit float, any rate
/// and channel count.
class WavClips {
 public:
  WavClips() = delete;

  /// The samples of one file, interleaved, in -1..1.
  struct Decoded {
    std::vector<float> samples;
    int sampleRate = 0;
    int channels = 0;
  };

  /// Decodes a file's bytes; nullopt with `error` saying what is wrong.
  static std::optional<Decoded> Decode(const std::vector<unsigned char>& bytes, std::string& error);
  /// Registers every NAME.wav of a folder as the clip NAME; a broken file is an error in the log
  /// naming it and is skipped. Returns how many clips were registered.
  static int LoadFolder(const std::filesystem::path& folder);
};

}  // namespace torvane::engine
