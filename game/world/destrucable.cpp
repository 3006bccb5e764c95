/*
 * Counts broken boxes for a mission and plays the break effects. Start publishes the instance and
 * zeroes the count; each BreakBox call then plays the effects, raises the count, and reports to
 * GamePlayController for the victory panel and the HUD label.
 */
#include "game/world/destrucable.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/gameplay/game_play_controller.h"

namespace torvane::game {

namespace {
constexpr int kBoxesToWin = 4;

void PlayParticles(engine::GameObject* o) {
  if (!o) return;
  if (auto* particles = o->GetComponent<engine::ParticleSystem>()) particles->Play();
}
}  // namespace

void Destrucable::Start() {
  instance = this;
  counter = 0;
}

void Destrucable::BreakBox() {
  // The effects are optional: without the object the box still counts.
  if (engine::GameObject* effect = destroyedable.get()) {
    PlayParticles(effect);
    if (auto* sound = effect->GetComponent<engine::AudioSource>()) sound->Play();
    if (effect->transform().childCount() > 0) PlayParticles(&effect->transform().GetChild(0)->gameObject());
  }
  ++counter;
  GamePlayController* gpc = GamePlayController::instance.get();
  // Tested for equality, so a fifth box doesn't open the victory panel again. The label is written
  // afterwards and shows 4 on the winning box.
  if (counter == kBoxesToWin && gpc) gpc->ShowVictoryPanel();
  if (gpc)
    if (engine::Text* label = gpc->RemaingTarget.get()) label->text = std::to_string(counter);
}

void Destrucable::Register(engine::TypeBuilder<Destrucable>& t) {
  t.Field("counter", &Destrucable::counter)
      .Field("destroyedable", &Destrucable::destroyedable)
      .Op("BreakBox", &Destrucable::BreakBox)
      .ClassWideInstance("instance", &Destrucable::instance);
}

}  // namespace torvane::game
