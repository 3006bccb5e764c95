#include "engine/audio/audio_listener.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/audio/audio_device.h"

namespace torvane::engine {
namespace {
float g_volume = 1;
bool g_paused = false;

void Apply() { AudioDevice::Current().SetListener(g_volume, g_paused); }
}  // namespace

float AudioListener::volume() { return g_volume; }

void AudioListener::SetVolume(float v) {
  g_volume = std::isnan(v) ? 0 : (v < 0 ? 0 : (v > 1 ? 1 : v));
  Apply();
}

bool AudioListener::pause() { return g_paused; }

void AudioListener::SetPause(bool paused) {
  g_paused = paused;
  Apply();
}

void AudioListener::Reset() {
  g_volume = 1;
  g_paused = false;
  Apply();
}

void AudioListener::Register(TypeBuilder<AudioListener>& t) {
  t.Static("volume", &AudioListener::volume, &AudioListener::SetVolume)
      .Static("pause", &AudioListener::pause, &AudioListener::SetPause);
}


}  // namespace torvane::engine
