/*
 * Mixes voices held in a map by id, under one mutex shared by the audio thread and the callers
 * that change them. Mix advances each voice's position through its clip, adds its samples to the
 * output and erases it once it has run out. The setters look a voice up by id and do nothing when
 * it is gone, so callers may keep ids of finished voices.
 */
#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace torvane::frontend {

engine::VoiceId AudioMixer::Add(std::shared_ptr<const engine::AudioClip> clip, float volume, float pitch, bool loop) {
  std::lock_guard lock(mutex_);
  // An id is handed out even for a clip that cannot be played; no voice is stored for it.
  const engine::VoiceId id = ++next_;
  if (clip && clip->samples && clip->channels > 0 && clip->sampleRate > 0 && !clip->samples->empty())
  {
    // Read before the clip is moved into the voice.
    const bool music = clip->name.rfind("music_", 0) == 0;
    voices_[id] = Voice{std::move(clip), 0, volume, pitch, loop, false, music};
  }
  return id;
}

void AudioMixer::Remove(engine::VoiceId voice) {
  std::lock_guard lock(mutex_);
  voices_.erase(voice);
}

void AudioMixer::SetVolume(engine::VoiceId voice, float volume) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void AudioMixer::SetPitch(engine::VoiceId voice, float pitch) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
}

void AudioMixer::SetPaused(engine::VoiceId voice, bool paused) {
  std::lock_guard lock(mutex_);
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void AudioMixer::SetGroupVolumes(float music, float effects) {
  std::lock_guard lock(mutex_);
  // clamp would let NaN through, so anything not finite becomes full volume.
  musicVolume_ = std::isfinite(music) ? std::clamp(music, 0.0f, 1.0f) : 1.0f;
  effectsVolume_ = std::isfinite(effects) ? std::clamp(effects, 0.0f, 1.0f) : 1.0f;
}

void AudioMixer::SetListener(float volume, bool paused) {
  std::lock_guard lock(mutex_);
  listenerVolume_ = volume;
  listenerPaused_ = paused;
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::Mix(float* out, int frames) {
  // Cleared before the pause check, so a paused listener gets silence rather than old buffer
  // contents.
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  if (listenerPaused_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (v.paused) {
      ++it;
      continue;
    }
    const auto& s = *v.clip->samples;
    const int ch = v.clip->channels;
    const auto length = static_cast<double>(s.size() / static_cast<std::size_t>(ch));
    // Negative pitch plays backwards, as the engine allows; the magnitude sets the speed.
    const double step = static_cast<double>(v.clip->sampleRate) / rate_ * std::abs(v.pitch);
    const float gain = std::clamp(v.volume, 0.0f, 1.0f) * std::clamp(listenerVolume_, 0.0f, 1.0f) *
                       (v.music ? musicVolume_ : effectsVolume_);
    bool ended = false;
    for (int f = 0; f < frames; ++f) {
      if (v.position >= length) {
        if (!v.loop) {
          ended = true;
          break;
        }
        // Keeps the overshoot, so the loop has no timing jump: at length 100, position 100.5
        // becomes 0.5.
        v.position = std::fmod(v.position, length);
      }
      const auto i0 = static_cast<std::size_t>(v.position);
      // The last frame blends into frame 0 when looping and into itself otherwise, which keeps the
      // read inside the clip.
      const std::size_t i1 = i0 + 1 < static_cast<std::size_t>(length) ? i0 + 1 : (v.loop ? 0 : i0);
      const auto t = static_cast<float>(v.position - static_cast<double>(i0));
      const std::size_t a = i0 * static_cast<std::size_t>(ch), b = i1 * static_cast<std::size_t>(ch);
      const float left = s[a] + (s[b] - s[a]) * t;
      const float right = ch > 1 ? s[a + 1] + (s[b + 1] - s[a + 1]) * t : left;
      out[2 * f] += left * gain;
      out[2 * f + 1] += right * gain;
      // A 22050 Hz clip at pitch 1 on a 44100 Hz output moves 0.5 clip frames per output frame.
      v.position += step;
    }
    it = ended ? voices_.erase(it) : std::next(it);
  }
  // A soft limit keeps many voices from clipping harshly.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i]);
}

}  // namespace torvane::frontend
