/*
 * Plays named clips on the current device and keeps its own clock to decide when they end. Play
 * and PlayOneShot look the clip up, start a voice and note the device generation and the frame;
 * Update then advances the time and stops finished voices. Every later call on a voice first
 * compares its stored generation with the current one. The main clip has one set of fields, while
 * one-shots live in a list with their own remaining time.
 */
#include "engine/audio/audio_source.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_listener.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

// NaN gives the lower bound.
float Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : (v < lo ? lo : (v > hi ? hi : v)); }

}  // namespace

std::string AudioSource::Where() const { return gameObject() ? gameObject()->Path() : std::string("?"); }

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warningf("AudioSource on {}: cannot {} while the source is disabled or its object inactive", Where(), what);
  return false;
}

// Muting leaves volume_ untouched, so unmuting brings the old level back.
float AudioSource::EffectiveVolume(float scale) const { return mute_ ? 0.0f : volume_ * scale; }

void AudioSource::StopVoice(VoiceId v, std::uint64_t epoch) {
  // A voice from an earlier device is gone with it; its id may name another voice now.
  if (v != 0 && epoch == AudioDevice::generation()) AudioDevice::Current().Stop(v);
}

void AudioSource::ApplyVolume() {
  AudioDevice& d = AudioDevice::Current();
  const std::uint64_t gen = AudioDevice::generation();
  if (playing_ && epoch_ == gen) d.SetVolume(voice_, EffectiveVolume(1));
  for (const auto& s : oneShots_)
    if (s.epoch == gen) d.SetVolume(s.voice, EffectiveVolume(s.scale));
}

void AudioSource::SetVolume(float v) {
  volume_ = Clamp(v, 0, 1);
  ApplyVolume();
}

void AudioSource::SetPitch(float p) {
  pitch_ = Clamp(p, -3, 3);
  if (playing_ && epoch_ == AudioDevice::generation()) AudioDevice::Current().SetPitch(voice_, pitch_);
}

void AudioSource::SetMute(bool m) {
  mute_ = m;
  ApplyVolume();
}

void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = Clamp(b, 0, 1); }

// The checks return before any state changes, so a refused Play leaves the current clip running.
void AudioSource::Play() {
  if (!CanPlay("play")) return;
  if (clip.empty()) {
    Log::Warningf("AudioSource on {}: Play with no clip set", Where());
    return;
  }
  auto c = AudioClips::Find(clip);
  if (!c) {
    Log::Errorf("AudioSource on {}: there is no audio clip named '{}'", Where(), clip);
    return;
  }
  // Stop the old voice before voice_ is overwritten, or nothing here could stop it later.
  if (playing_) StopVoice(voice_, epoch_);
  VoiceRequest r{clip, Where(), EffectiveVolume(1), pitch_, loop, false, spatialBlend_};
  voice_ = AudioDevice::Current().Play(r);
  epoch_ = AudioDevice::generation();
  playing_ = true;
  paused_ = false;
  position_ = 0;
  length_ = c->length;
  startFrame_ = World::Current().frameCount();
}

// Harmless to repeat: a second call finds playing_ false and no one-shots, so OnDisable followed
// by OnDestroy works.
void AudioSource::Stop() {
  if (playing_) StopVoice(voice_, epoch_);
  playing_ = paused_ = false;
  voice_ = 0;
  position_ = 0;
  for (const auto& s : oneShots_) StopVoice(s.voice, s.epoch);
  oneShots_.clear();
}

// Holds only the main clip; one-shots go on counting down in Update.
void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  if (epoch_ == AudioDevice::generation()) AudioDevice::Current().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  if (epoch_ == AudioDevice::generation()) AudioDevice::Current().SetPaused(voice_, false);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!CanPlay("play a one-shot")) return;
  auto c = AudioClips::Find(clipName);
  if (!c) {
    Log::Errorf("AudioSource on {}: there is no audio clip named '{}'", Where(), clipName);
    return;
  }
  // A negative or NaN scale becomes 0, but values above 1 are kept.
  const float scale = volumeScale < 0 || std::isnan(volumeScale) ? 0 : volumeScale;
  VoiceRequest r{clipName, Where(), EffectiveVolume(scale), pitch_, false, true, spatialBlend_};
  const VoiceId v = AudioDevice::Current().Play(r);
  oneShots_.push_back({v, c->length, scale, AudioDevice::generation(), World::Current().frameCount()});
}

void AudioSource::OnEnable() {
  // Testing for an empty clip here avoids the warning Play would log.
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Update() {
  if (AudioListener::pause()) return;
  // Time spent in clip seconds: a 0.5 s frame at pitch -2 uses up 1 s, because the sign is
  // dropped. At pitch 0 nothing advances.
  const double step = Time::unscaledDeltaTime() * std::abs(pitch_);
  const std::int64_t frame = Time::frameCount();
  // The frame in which playback began is not counted, since its delta covers time before the
  // sound.
  if (playing_ && !paused_ && frame != startFrame_) {
    position_ += step;
    // The small tolerance ends the clip on time when summed steps land just under its length.
    if (position_ + 1e-9 >= length_) {
      if (loop && length_ > 0) {
        // Keep the overshoot so the loop stays in time: 2.3 s into a 2 s clip becomes 0.3.
        // Zero-length loops are kept out, as fmod by zero gives NaN.
        position_ = std::fmod(position_, length_);
      } else if (!loop) {
        StopVoice(voice_, epoch_);
        playing_ = false;
        voice_ = 0;
        position_ = length_;
      }
    }
  }
  for (auto& s : oneShots_)
    if (frame != s.startFrame) s.remaining -= step;
  // Each voice is stopped just before its entry is erased, while its id and generation are still
  // at hand.
  std::erase_if(oneShots_, [this](const OneShot& s) {
    if (s.remaining > 1e-9) return false;
    StopVoice(s.voice, s.epoch);
    return true;
  });
}

void AudioSource::Register(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip)
      .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
      .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
      .Field("loop", &AudioSource::loop)
      .Property("mute", &AudioSource::mute, &AudioSource::SetMute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause);
  // Added by hand because this operation takes an argument. A value that is not a string becomes
  // an empty name, which PlayOneShot reports as an unknown clip.
  t.info().ops.push_back({"PlayOneShot", ArgKind::String, [](Component& c, const Value& v) {
                            static_cast<AudioSource&>(c).PlayOneShot(v.is<std::string>() ? v.as<std::string>() : "");
                          }});
}


}  // namespace torvane::engine
