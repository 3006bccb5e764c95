#include "engine/audio/audio_device.h"

#include <atomic>

#include "engine/core/run_context.h"

namespace torvane::engine {
namespace {
// Process-wide, only ever counting up, so that a voice of an earlier device or run is never
// mistaken for one of the device now installed.
std::atomic<std::uint64_t> g_nextGeneration{1};
RunValue<std::uint64_t> g_generation{0};
}  // namespace

AudioDevice& AudioDevice::Current() { return RunContext::Current().Get<AudioDevice>(); }

void AudioDevice::SetCurrent(AudioDevice* device) {
  if (device) RunContext::Current().Provide<AudioDevice>(*device);
  else if (RunContext* context = RunContext::CurrentOrNull()) context->Withdraw<AudioDevice>();
  g_generation = ++g_nextGeneration;
}

std::uint64_t AudioDevice::generation() { return g_generation; }

}  // namespace torvane::engine
