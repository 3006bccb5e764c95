#include "engine/audio/audio_device.h"

#include "engine/audio/silent_audio_device.h"

namespace torvane::engine {
namespace {
AudioDevice* g_device = nullptr;
std::uint64_t g_generation = 1;
}  // namespace

AudioDevice& AudioDevice::Current() {
  if (g_device) return *g_device;
  // Never destroyed: sources of a world torn down at exit still stop their voices here.
  static auto* fallback = new SilentAudioDevice;
  return *fallback;
}

void AudioDevice::SetCurrent(AudioDevice* device) {
  g_device = device;
  ++g_generation;
}

std::uint64_t AudioDevice::generation() { return g_generation; }

}  // namespace torvane::engine
