#pragma once
#include <map>
#include <vector>

#include "engine/audio/audio_device.h"

namespace torvane::engine {

/// An audio device that makes no sound and records what would have played (tests, scenarios,
/// headless runs).
class SilentAudioDevice : public AudioDevice {
 public:
  /// One Play call.
  struct PlayRecord {
    VoiceId voice;
    std::string clip;
    std::string sourcePath;
    float volume;
    bool loop;
    bool oneShot;
  };

  VoiceId Play(const VoiceRequest& request) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  void SetPitch(VoiceId voice, float pitch) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void SetListener(float volume, bool paused) override;

  /// Every Play since the start or the last Clear, in order.
  const std::vector<PlayRecord>& plays() const { return plays_; }
  /// Plays of one clip.
  std::size_t PlayCount(const std::string& clip) const;
  /// Whether the voice has been played and not stopped (paused voices count).
  bool IsVoiceLive(VoiceId voice) const;
  bool IsVoicePaused(VoiceId voice) const;
  /// The voice's current volume, or -1 when it is not live.
  float VoiceVolume(VoiceId voice) const;
  std::size_t liveVoiceCount() const { return voices_.size(); }
  float listenerVolume() const { return listenerVolume_; }
  bool listenerPaused() const { return listenerPaused_; }
  /// Forgets the records; live voices stay.
  void Clear() { plays_.clear(); }

 private:
  struct Voice {
    float volume;
    float pitch;
    bool paused;
  };
  std::vector<PlayRecord> plays_;
  std::map<VoiceId, Voice> voices_;
  VoiceId next_ = 0;
  float listenerVolume_ = 1;
  bool listenerPaused_ = false;
};

}  // namespace torvane::engine
