/*
 * Turns WAV files into float samples and registers them as clips named after the file without its
 * extension. Decode first walks the chunks to find the format and the data, then validates them,
 * and converts samples only after both are known, so the chunks may come in either order.
 * LoadFolder logs a file that fails and carries on with the next, returning how many clips were
 * registered.
 */
#include "engine/audio/wav_clips.h"

#include <cstdint>
#include <cstring>

#include "engine/audio/audio_clips.h"
#include "engine/core/asset_file.h"
#include "engine/log/log.h"

namespace torvane::engine {

namespace {

// Assembles the bytes low byte first, so the result does not depend on the machine's byte order or
// on alignment.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<WavClips::Decoded> WavClips::Decode(const std::vector<unsigned char>& b, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const unsigned char* data = nullptr;
  std::size_t dataSize = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = U32(&b[at + 4]);
    const std::size_t body = at + 8;
    // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap; adding size
    // to body instead could overflow where size_t is 32 bits.
    if (size > b.size() - body) {
      error = "a chunk runs past the end of the file";
      return std::nullopt;
    }
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
      format = U16(&b[body]);
      channels = U16(&b[body + 2]);
      rate = static_cast<int>(U32(&b[body + 4]));
      bits = U16(&b[body + 14]);
      if (format == 0xFFFE && size >= 26) format = U16(&b[body + 24]);  // extensible: the sub-format
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      data = &b[body];
      dataSize = size;
    }
    // Chunks are padded to an even length: a 5-byte chunk is followed by one pad byte that its
    // size does not count.
    at = body + size + (size & 1);
  }
  if (!format) {
    error = "no format chunk";
    return std::nullopt;
  }
  if (!data) {
    error = "no data chunk";
    return std::nullopt;
  }
  const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) {
    error = "format " + std::to_string(format) + " with " + std::to_string(bits) + " bits is not supported";
    return std::nullopt;
  }
  // A rate too large for int turns negative in the cast above and is refused here.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    error = "channels " + std::to_string(channels) + " or rate " + std::to_string(rate) + " out of range";
    return std::nullopt;
  }
  const std::size_t width = static_cast<std::size_t>(bits / 8);
  // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, 2 full frames, so count
  // is 4 and the leftover is ignored.
  const std::size_t count = dataSize / width / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
  Decoded out;
  out.sampleRate = rate;
  out.channels = channels;
  out.samples.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = data + i * width;
    float v = 0;
    if (flt) {
      const std::uint32_t u = U32(p);
      std::memcpy(&v, &u, sizeof v);
    } else if (bits == 8) {
      v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    } else if (bits == 24) {
      // Placing the three bytes at the top puts their sign bit in bit 31, and the shift back by 8
      // extends it: FF FF FF becomes -1 instead of 16777215.
      const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24) >> 8;
      v = static_cast<float>(s) / 8388608.0f;
    } else {
      v = static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
    // Float input may hold NaN or exceed the range; NaN, the one value unequal to itself, becomes
    // silence and the rest is clamped to -1..1.
    out.samples[i] = v != v ? 0.0f : (v < -1 ? -1.0f : (v > 1 ? 1.0f : v));
  }
  return out;
}

int WavClips::LoadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // The comparison is case-sensitive, so a file ending in ".WAV" is passed over without a
    // message.
    if (entry.path().extension() != ".wav") continue;
    std::string error;
    const auto text = ReadAssetFile(entry.path(), asset_kinds::Sound, error);
    std::optional<Decoded> decoded;
    if (text) decoded = Decode(std::vector<unsigned char>(text->begin(), text->end()), error);
    if (!decoded) {
      Log::Errorf("audio clip {} is not loaded: {}", entry.path().string(), error);
      continue;
    }
    if (AudioClips::SetSamples(entry.path().stem().string(), std::move(decoded->samples), decoded->sampleRate,
                               decoded->channels))
      ++loaded;
  }
  return loaded;
}

}  // namespace torvane::engine
