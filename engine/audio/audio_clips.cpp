/*
 * Stores and looks up the current run's clips by name. Writers need an installed table, while
 * lookups, listing and clearing cope without a run or a table. A stored clip is never edited: each
 * write builds a new one and swaps the pointer, so whoever still holds the old clip keeps it
 * unchanged.
 */
#include "engine/audio/audio_clips.h"

#include <cmath>
#include <map>

#include "engine/core/run_context.h"
#include "engine/log/log.h"

namespace torvane::engine {
namespace {

std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Table() {
  return RunContext::Current().Get<AudioClipTable>().clips;
}

const AudioClipTable* FindTable() {
  RunContext* run = RunContext::CurrentOrNull();
  return run ? run->Find<AudioClipTable>() : nullptr;
}

}  // namespace

bool AudioClips::Register(const std::string& name, double lengthSeconds) {
  // The negated comparison also catches NaN, for which >= is false; infinity passes it and needs
  // its own test.
  if (name.empty() || !(lengthSeconds >= 0) || std::isinf(lengthSeconds)) {
    Log::Errorf("audio clip '{}' not registered: its length {} is not a number of seconds >= 0", name, lengthSeconds);
    return false;
  }
  auto clip = std::make_shared<AudioClip>();
  // Starts from a copy of the existing clip, so re-timing keeps its samples, rate and channels.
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
  // Must run before samples is moved from below. 88200 samples in 2 channels at 44100 per second
  // give 44100 frames, so 1 second.
  clip->length = static_cast<double>(samples.size()) / channels / sampleRate;
  clip->samples = std::make_shared<const std::vector<float>>(std::move(samples));
  Table()[name] = std::move(clip);
  return true;
}

std::shared_ptr<const AudioClip> AudioClips::Find(std::string_view name) {
  const AudioClipTable* table = FindTable();
  if (!table) return nullptr;
  auto it = table->clips.find(name);
  return it == table->clips.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> out;
  if (const AudioClipTable* table = FindTable())
    for (const auto& [n, _] : table->clips) out.push_back(n);
  return out;
}

void AudioClips::Clear() {
  if (RunContext* run = RunContext::CurrentOrNull())
    if (AudioClipTable* table = run->Find<AudioClipTable>()) table->clips.clear();
}

}  // namespace torvane::engine
