/*
 * Mixes short constant-level clips into a buffer and compares the voice count or a few samples
 * with worked values. Clips and mixer both run at 1000 Hz, so at pitch 1 one clip frame becomes
 * one output frame. The output is interleaved stereo, so out[4] and out[5] are the left and right
 * of the third frame. Expected levels go through tanh, the mixer's soft limit.
 */
#include "frontend/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace torvane::frontend {
namespace {

/// A clip of `frames` frames of a constant level at 1000 Hz.
std::shared_ptr<const engine::AudioClip> Clip(int frames, float level = 0.5f, int channels = 1) {
  auto c = std::make_shared<engine::AudioClip>();
  c->name = "test";
  c->sampleRate = 1000;
  c->channels = channels;
  c->length = frames / 1000.0;
  // Samples are interleaved, so 10 frames of 2 channels need 20 floats, while the length counts
  // frames only: 10 / 1000 = 0.01 s.
  c->samples = std::make_shared<const std::vector<float>>(static_cast<std::size_t>(frames * channels), level);
  return c;
}

TEST(AudioMixerTest, VoicesEndAtTheirClipsEndAfterTheirPitchedLength) {
  struct Case {
    const char* name;
    float pitch;
    bool loop;
    int framesToMix;
    bool aliveAfter;
  };
  // The clip holds 100 frames at the output rate.
  const Case cases[] = {
      {"plays its length", 1, false, 99, true},   {"then ends", 1, false, 101, false},
      {"double pitch halves it", 2, false, 51, false}, {"half pitch doubles it", 0.5f, false, 199, true},
      {"a loop goes on", 1, true, 1000, true},    {"a reversed pitch plays at its magnitude", -2, false, 51, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer(1000);
    // A voice lasts 100 / |pitch| output frames: 50 at pitch 2 or -2, so 51 end it, and 200 at
    // pitch 0.5, so 199 do not.
    const auto v = mixer.Add(Clip(100), 1, c.pitch, c.loop);
    std::vector<float> out(static_cast<std::size_t>(c.framesToMix) * 2);
    mixer.Mix(out.data(), c.framesToMix);
    EXPECT_EQ(mixer.voiceCount(), c.aliveAfter ? 1u : 0u);
    // Some cases get here with the voice already ended, so Remove has to accept the id of a voice
    // that is gone.
    mixer.Remove(v);
  }
}

TEST(AudioMixerTest, VolumesPausesAndTheListenerShapeTheOutput) {
  struct Case {
    const char* name;
    float volume;
    bool voicePaused, listenerPaused;
    float listenerVolume;
    float expected;  // before the soft limit
  };
  // The clip's level is 0.5 and the volumes multiply it: a listener at half gives 0.5 * 0.5 =
  // 0.25. A volume of 3 is cut to 1 and leaves 0.5.
  const Case cases[] = {
      {"full", 1, false, false, 1, 0.5f},          {"half volume", 0.5f, false, false, 1, 0.25f},
      {"listener at half", 1, false, false, 0.5f, 0.25f}, {"voice paused", 1, true, false, 1, 0},
      {"listener paused", 1, false, true, 1, 0},     {"volume above one is one", 3, false, false, 1, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioMixer mixer(1000);
    const auto v = mixer.Add(Clip(100), c.volume, 1, false);
    mixer.SetPaused(v, c.voicePaused);
    mixer.SetListener(c.listenerVolume, c.listenerPaused);
    float out[20];
    mixer.Mix(out, 10);
    EXPECT_NEAR(out[4], std::tanh(c.expected), 1e-5);
    EXPECT_NEAR(out[5], std::tanh(c.expected), 1e-5) << "mono reaches both channels";
    EXPECT_EQ(mixer.voiceCount(), 1u) << "pausing holds the voice's place";
  }
}

TEST(AudioMixerTest, TheMusicAndEffectsVolumesScaleOnlyTheirOwnClips) {
  AudioMixer mixer(1000);
  auto music = std::make_shared<engine::AudioClip>(*Clip(100, 0.4f));
  music->name = "music_menu";
  auto effect = std::make_shared<engine::AudioClip>(*Clip(100, 0.2f));
  effect->name = "sfx_click";
  const auto m = mixer.Add(music, 1, 1, true);
  const auto e = mixer.Add(effect, 1, 1, false);
  float out[20];
  struct Case {
    const char* name;
    float music, effects, expected;
  };
  // The two voices add up: 0.4 + 0.2 = 0.6, and effects at half give 0.4 + 0.1 = 0.5. Volumes of 2
  // and -1 become 1 and 0, which leaves the music's 0.4.
  const Case cases[] = {{"both full", 1, 1, 0.6f},           {"music off", 0, 1, 0.2f},
                        {"effects at half", 1, 0.5f, 0.5f}, {"out of range reads as its end", 2, -1, 0.4f},
                        {"not a number reads as full", NAN, 0, 0.4f}};
  // The voices play on from case to case. Five mixes of 10 frames use 50 of the effect's 100, so
  // it still sounds in the last one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mixer.SetGroupVolumes(c.music, c.effects);
    mixer.Mix(out, 10);
    EXPECT_NEAR(out[4], std::tanh(c.expected), 1e-5);
  }
  mixer.Remove(m);
  mixer.Remove(e);
}

TEST(AudioMixerTest, VoicesWithoutSamplesAreSilentAndStereoKeepsItsSides) {
  AudioMixer mixer(1000);
  auto empty = std::make_shared<engine::AudioClip>();
  EXPECT_NE(mixer.Add(empty, 1, 1, true), 0u) << "a clip known by length only still gets a voice id";
  EXPECT_NE(mixer.Add(nullptr, 1, 1, true), 0u);
  // Both calls returned a nonzero id, yet neither clip takes up a voice, so an id alone does not
  // show that something is playing.
  EXPECT_EQ(mixer.voiceCount(), 0u);

  auto stereo = std::make_shared<engine::AudioClip>(*Clip(10, 0, 2));
  stereo->samples = std::make_shared<const std::vector<float>>(std::vector<float>(20, 0.0f));
  auto samples = std::vector<float>(20);
  for (int i = 0; i < 10; ++i) samples[static_cast<std::size_t>(2 * i)] = 0.4f;  // left only
  stereo->samples = std::make_shared<const std::vector<float>>(samples);
  mixer.Add(stereo, 1, 1, false);
  float out[8];
  mixer.Mix(out, 4);
  EXPECT_NEAR(out[2], std::tanh(0.4f), 1e-5);
  EXPECT_NEAR(out[3], 0, 1e-6);
}

}  // namespace
}  // namespace torvane::frontend
