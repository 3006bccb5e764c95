#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A sound emitter on a scene object, playing named clips on the current audio device.
///
/// Timing: playback follows real (unscaled) time, as sound does on the component engines —
/// freezing the game with time scale 0 does not stop music or effects; pausing the
/// AudioListener (or this source) does. A non-looping clip stops by itself once its length
/// has played (at pitch p, length / |p| seconds), counted from the frame after Play.
///
/// A disabled source, or one on an inactive object, does not play: Play and PlayOneShot then
/// log a warning. Disabling stops it; enabling plays the clip again when playOnAwake is set.
class AudioSource : public Component {
 public:
  /// The clip's name in AudioClips.
  std::string clip;
  bool loop = false;
  bool playOnAwake = true;

  float volume() const { return volume_; }
  /// 0..1; applies to what is playing at once.
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  /// -3..3; speeds playback and its timing.
  void SetPitch(float p);
  bool mute() const { return mute_; }
  void SetMute(bool m);
  /// 0 flat, 1 fully positioned in the world.
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b);

  /// Plays `clip` from the start, cutting off what this source was playing (not its one-shots).
  void Play();
  /// Stops the clip and every one-shot of this source.
  void Stop();
  void Pause();
  void UnPause();
  /// The clip is playing (started, not paused, not finished). One-shots do not count.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  /// Seconds into the clip.
  double time() const { return position_; }
  /// Plays a clip once over whatever is playing, at volume × volumeScale.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1);
  /// One-shots of this source still sounding.
  std::size_t oneShotCount() const { return oneShots_.size(); }
  /// The device voice of the clip, 0 when none.
  VoiceId voice() const { return playing_ ? voice_ : 0; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  static void Register(TypeBuilder<AudioSource>& t);

 private:
  struct OneShot {
    VoiceId voice;
    double remaining;
    float scale;
    std::uint64_t epoch;
    std::int64_t startFrame;
  };
  std::string Where() const;
  bool CanPlay(const char* what) const;
  float EffectiveVolume(float scale) const;
  void StopVoice(VoiceId v, std::uint64_t epoch);
  void ApplyVolume();

  float volume_ = 1, pitch_ = 1, spatialBlend_ = 0;
  bool mute_ = false;
  bool playing_ = false, paused_ = false;
  VoiceId voice_ = 0;
  std::uint64_t epoch_ = 0;
  std::int64_t startFrame_ = 0;
  double position_ = 0, length_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace torvane::engine
