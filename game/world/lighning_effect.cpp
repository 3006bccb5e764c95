/*
 * Flashes a light and plays thunder at random intervals. Start looks up the light and audio
 * source, then launches Storm through Lightning. Storm loops without end: a long pause, then a
 * short burst of flashes.
 */
#include "game/world/lighning_effect.h"

#include "engine/reflect/type_builder.h"

#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/render/light.h"
#include "game/world/world_random.h"

namespace torvane::game {

namespace {
constexpr int kMinPauseSeconds = 10, kMaxPauseSeconds = 19;
constexpr int kMinFlashes = 1, kMaxFlashes = 3;
constexpr float kFlashIntensity = 5, kRestIntensity = 0.3f;
constexpr double kFlashSeconds = 0.01, kAfterFlashSeconds = 0.1;
}  // namespace

void LighningEffect::Start() {
  light_ = GetComponent<engine::Light>();
  source_ = GetComponent<engine::AudioSource>();
  // A missing light is only logged; the storm still runs, and thunder is still heard if there is
  // an audio source.
  if (!light_) engine::Log::Errorf("LighningEffect on {}: no Light on the object to flash", gameObject()->Path());
  Lightning();
}

void LighningEffect::Lightning() { StartCoroutine(Storm()); }

// Both references are looked up again after each wait, since the components may have gone while
// the routine was suspended.
engine::Routine LighningEffect::Storm() {
  for (;;) {
    co_await engine::WaitForSeconds{static_cast<double>(world::RandomRange(kMinPauseSeconds, kMaxPauseSeconds))};
    const int flashes = world::RandomRange(kMinFlashes, kMaxFlashes);
    for (int i = 0; i < flashes; ++i) {
      engine::Log::Infof("Lightning {}", i);
      if (engine::AudioSource* s = source_.get()) s->PlayOneShot(lightningSound);
      if (engine::Light* l = light_.get()) l->intensity = kFlashIntensity;
      co_await engine::WaitForSeconds{kFlashSeconds};
      // The light settles at this fixed value, not at the intensity it had before the first flash.
      // Each flash takes at least 0.11 s with its pause, so a burst of two takes about 0.22 s.
      if (engine::Light* l = light_.get()) l->intensity = kRestIntensity;
      co_await engine::WaitForSeconds{kAfterFlashSeconds};
    }
  }
}

void LighningEffect::Register(engine::TypeBuilder<LighningEffect>& t) {
  t.Field("lightningSound", &LighningEffect::lightningSound).Op("Lightning", &LighningEffect::Lightning);
}

}  // namespace torvane::game
