/*
 * Maps clip names to shared, read-only clips. Both writers build a new AudioClip and swap it into
 * the table instead of editing the old one, so a holder of an earlier pointer keeps an unchanged
 * clip.
 */
#include "engine/audio/audio_clips.h"

#include <cmath>
#include <map>

#include "engine/log/log.h"

namespace torvane::engine {
namespace {

// Built on first use. The transparent std::less<> lets Find search with a string_view without
// making a string.
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Table() {
  static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> t;
  return t;
}

}  // namespace

bool AudioClips::Register(const std::string& name, double lengthSeconds) {
  // The negated comparison also refuses NaN, for which >= is false.
  if (name.empty() || !(lengthSeconds >= 0) || std::isinf(lengthSeconds)) {
    Log::Errorf("audio clip '{}' not registered: its length {} is not a number of seconds >= 0", name, lengthSeconds);
    return false;
  }
  auto clip = std::make_shared<AudioClip>();
  // Start from the existing clip so that re-timing keeps its samples, rate and channels.
  if (auto it = Table().find(name); it != Table().end()) *clip = *it->second;
  clip->name = name;
  clip->length = lengthSeconds;
  Table()[name] = std::move(clip);
  return true;
}

bool AudioClips::SetSamples(const std::string& name, std::vector<float> samples, int sampleRate, int channels) {
  if (name.empty() || sampleRate <= 0 || channels <= 0) {
    Log::Errorf("audio clip '{}': samples refused (rate {}, channels {})", name, sampleRate, channels);
    return false;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = sampleRate;
  clip->channels = channels;
  // Read the size before the move below: 88200 samples in 2 channels at 44100 Hz last 1 second.
  clip->length = static_cast<double>(samples.size()) / channels / sampleRate;
  clip->samples = std::make_shared<const std::vector<float>>(std::move(samples));
  Table()[name] = std::move(clip);
  return true;
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> out;
  for (const auto& [n, _] : Table()) out.push_back(n);
  return out;
}

void AudioClips::Clear() { Table().clear(); }

}  // namespace torvane::engine
