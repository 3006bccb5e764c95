#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

namespace torvane::frontend {

/// Mixes the playing voices into interleaved stereo floats at the output rate: each voice
/// resampled (linear) by its clip's rate and its pitch, scaled by its volume and the listener's.
/// A voice that is not looping ends at its clip's end. Safe to call Mix from the audio thread
/// while the main thread changes the voices.
class AudioMixer {
 public:
  explicit AudioMixer(int outputRate) : rate_(outputRate) {}

  engine::VoiceId Add(std::shared_ptr<const engine::AudioClip> clip, float volume, float pitch, bool loop);
  void Remove(engine::VoiceId voice);
  void SetVolume(engine::VoiceId voice, float volume);
  void SetPitch(engine::VoiceId voice, float pitch);
  void SetPaused(engine::VoiceId voice, bool paused);
  void SetListener(float volume, bool paused);
  /// The player's music and effects volumes (0..1): music is every clip named music_*, effects
  /// the rest.
  void SetGroupVolumes(float music, float effects);
  /// Writes `frames` stereo frames (2 floats each).
  void Mix(float* out, int frames);
  std::size_t voiceCount() const;

 private:
  struct Voice {
    std::shared_ptr<const engine::AudioClip> clip;
    double position = 0;  // in clip frames
    float volume = 1, pitch = 1;
    bool loop = false, paused = false;
    bool music = false;
  };
  mutable std::mutex mutex_;
  std::map<engine::VoiceId, Voice> voices_;
  engine::VoiceId next_ = 0;
  float listenerVolume_ = 1;
  float musicVolume_ = 1, effectsVolume_ = 1;
  bool listenerPaused_ = false;
  int rate_;
};

}  // namespace torvane::frontend
