#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/audio/audio_device.h"
#include "frontend/audio_mixer.h"

namespace torvane::frontend {

/// The engine's audio device on SDL audio: voices of the registered clips mixed to the sound
/// card. Without a sound device it plays nothing and keeps working.
class SdlAudioDevice : public engine::AudioDevice {
 public:
  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  /// Whether a sound device is open.
  bool audible() const { return device_ != 0; }

  engine::VoiceId Play(const engine::VoiceRequest& request) override;
  void Stop(engine::VoiceId voice) override;
  void SetVolume(engine::VoiceId voice, float volume) override;
  void SetPitch(engine::VoiceId voice, float pitch) override;
  void SetPaused(engine::VoiceId voice, bool paused) override;
  void SetListener(float volume, bool paused) override;
  /// The player's music and effects volumes, 0..1.
  void SetGroupVolumes(float music, float effects) { mixer_.SetGroupVolumes(music, effects); }

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);

  std::uint32_t device_ = 0;
  bool subsystem_ = false;
  AudioMixer mixer_{48000};
};

}  // namespace torvane::frontend
