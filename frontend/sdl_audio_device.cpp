/*
 * Plays voices through SDL: calls from the engine only change the mixer, and SDL's audio thread
 * pulls the mixed samples out through the callback. If no device opens, the mixer still accepts
 * voices but nothing pulls from it. The mixer's rate and the rate requested here must stay equal,
 * or pitch would shift.
 */
#include "frontend/sdl_audio_device.h"

#include <SDL.h>

#include "engine/audio/audio_clips.h"
#include "engine/log/log.h"

namespace torvane::frontend {

SdlAudioDevice::SdlAudioDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warningf("audio: no sound ({}); the game plays silently", SDL_GetError());
    return;
  }
  // Recorded apart from the device, because the subsystem can be up while opening the device
  // fails, and it must still be shut down.
  subsystem_ = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  // Allowing no changes (the last 0) makes SDL convert to the hardware format itself, so the
  // callback can rely on stereo floats at 48000 Hz.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    engine::Log::Warningf("audio: no sound device ({}); the game plays silently", SDL_GetError());
    return;
  }
  engine::Log::Infof("audio: {} Hz stereo on '{}'", have.freq, SDL_GetCurrentAudioDriver());
  // SDL opens devices paused; the callback starts running here.
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
  // Closing the device ends the callbacks before the mixer they use is destroyed.
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
  // A stereo frame is 8 bytes, so an 8192-byte buffer asks for 1024 frames.
  static_cast<SdlAudioDevice*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream),
                                                 bytes / static_cast<int>(2 * sizeof(float)));
}

engine::VoiceId SdlAudioDevice::Play(const engine::VoiceRequest& request) {
  return mixer_.Add(engine::AudioClips::Find(request.clip), request.volume, request.pitch, request.loop);
}

void SdlAudioDevice::Stop(engine::VoiceId voice) { mixer_.Remove(voice); }
void SdlAudioDevice::SetVolume(engine::VoiceId voice, float volume) { mixer_.SetVolume(voice, volume); }
void SdlAudioDevice::SetPitch(engine::VoiceId voice, float pitch) { mixer_.SetPitch(voice, pitch); }
void SdlAudioDevice::SetPaused(engine::VoiceId voice, bool paused) { mixer_.SetPaused(voice, paused); }
void SdlAudioDevice::SetListener(float volume, bool paused) { mixer_.SetListener(volume, paused); }

}  // namespace torvane::frontend
