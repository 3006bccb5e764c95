/*
 * Stands in for real output by keeping two records: a log of every Play and a map of voices not
 * yet stopped. Setters and Stop touch only the map, so the log keeps the values each sound started
 * with. Voices never end by themselves here; they stay live until Stop is called.
 */
#include "engine/audio/silent_audio_device.h"

namespace torvane::engine {

VoiceId SilentAudioDevice::Play(const VoiceRequest& r) {
  // Incremented first, so ids start at 1 and 0 stays free to mean no voice.
  const VoiceId id = ++next_;
  plays_.push_back({id, r.clip, r.sourcePath, r.volume, r.loop, r.oneShot});
  voices_[id] = {r.volume, r.pitch, false};
  return id;
}

void SilentAudioDevice::Stop(VoiceId voice) { voices_.erase(voice); }

void SilentAudioDevice::SetVolume(VoiceId voice, float volume) {
  // Uses find instead of [], which would bring a stopped voice back as a new entry.
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void SilentAudioDevice::SetPitch(VoiceId voice, float pitch) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
}

void SilentAudioDevice::SetPaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void SilentAudioDevice::SetListener(float volume, bool paused) {
  listenerVolume_ = volume;
  listenerPaused_ = paused;
}

std::size_t SilentAudioDevice::PlayCount(const std::string& clip) const {
  std::size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const auto& p : plays_) n += p.clip == clip;
  return n;
}

bool SilentAudioDevice::IsVoiceLive(VoiceId voice) const { return voices_.count(voice) != 0; }

bool SilentAudioDevice::IsVoicePaused(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && it->second.paused;
}

float SilentAudioDevice::VoiceVolume(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? -1.0f : it->second.volume;
}

}  // namespace torvane::engine
