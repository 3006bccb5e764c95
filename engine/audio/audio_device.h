#pragma once
#include <cstdint>
#include <string>

namespace torvane::engine {

/// One sound playing on the device; 0 is never a live voice.
using VoiceId = std::uint64_t;

/// What a source asks the device to play.
struct VoiceRequest {
  std::string clip;
  /// The path of the source's object, for records and messages.
  std::string sourcePath;
  float volume = 1;  // the source's volume, its one-shot scale and mute already applied
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  float spatialBlend = 0;
};

/// The sound output the audio sources play on. Sources decide when a voice ends (they follow
/// the clip's length); the device may also end voices itself, and must accept calls for
/// voices that have already ended.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  virtual VoiceId Play(const VoiceRequest& request) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void SetPitch(VoiceId voice, float pitch) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  /// The listener's global volume and pause, applied over every voice.
  virtual void SetListener(float volume, bool paused) = 0;

  /// The device sources play on: the one set last, or a process-wide silent device.
  static AudioDevice& Current();
  /// Sets the device (null restores the silent one); voices on the previous device are not moved.
  static void SetCurrent(AudioDevice* device);
  /// Changes with every SetCurrent, so a voice id can be checked against the device it came from.
  static std::uint64_t generation();
};

}  // namespace torvane::engine
