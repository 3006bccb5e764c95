/*
 * Keeps the global volume and pause flag and pushes them to the current audio device on each
 * change. Setters store first and then call Apply, which reads the stored state and sends both
 * values together, so changing one never drops the other.
 */
#include "engine/audio/audio_listener.h"

#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/audio/audio_device.h"

namespace torvane::engine {
namespace {
struct ListenerState {
  float volume = 1;
  bool paused = false;
};
RunValue<ListenerState> g_listener;

void Apply() { AudioDevice::Current().SetListener(g_listener.value().volume, g_listener.value().paused); }
}  // namespace

float AudioListener::volume() { return g_listener.value().volume; }

void AudioListener::SetVolume(float v) {
  // NaN fails both range comparisons and would pass through unchanged, so it is turned into 0
  // first.
  g_listener.value().volume = std::isnan(v) ? 0 : (v < 0 ? 0 : (v > 1 ? 1 : v));
  Apply();
}

bool AudioListener::pause() { return g_listener.value().paused; }

void AudioListener::SetPause(bool paused) {
  g_listener.value().paused = paused;
  Apply();
}

void AudioListener::Reset() {
  g_listener.value().volume = 1;
  g_listener.value().paused = false;
  Apply();
}

void AudioListener::Register(TypeBuilder<AudioListener>& t) {
  t.Static("volume", &AudioListener::volume, &AudioListener::SetVolume)
      .Static("pause", &AudioListener::pause, &AudioListener::SetPause);
}


}  // namespace torvane::engine
