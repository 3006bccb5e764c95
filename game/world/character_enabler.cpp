/*
 * Shows one figure of a pedestrian and takes the pedestrian out of the scene after a hit by the
 * player. Awake picks the index c, and OnTriggerEnter uses the same c to find the animator to stop
 * and to decide whether gravity applies. A delayed HideChar then deactivates the whole object.
 */
#include "game/foundation/tags.h"
#include "game/world/character_enabler.h"

#include "engine/reflect/type_builder.h"

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/world/pedestrian_controller_new.h"
#include "game/world/world_random.h"
#include "platform/pedestrians/pedestrian_walker.h"

namespace torvane::game {

namespace {
constexpr double kHideSeconds = 2;
constexpr int kFallingFigure = 1;
}  // namespace

void CharacterEnabler::Awake() {
  c = world::RandomRange(0, 1);
  // The list may be shorter than the draw expects: with one entry and c at 1, no figure is shown
  // and the error is logged.
  if (c < static_cast<int>(characterList.size())) {
    if (engine::GameObject* figure = characterList[static_cast<std::size_t>(c)].get()) figure->SetActive(true);
  } else {
    engine::Log::Errorf("CharacterEnabler on {}: no figure {} in characterList ({} set)", gameObject()->Path(), c,
                        characterList.size());
  }
}

void CharacterEnabler::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(game::tags::Player)) return;
  // Either walker type may drive the pedestrian; whichever is present is disabled so that it stops
  // moving the body.
  if (auto* walker = GetComponent<platform::PedestrianWalker>()) walker->SetEnabled(false);
  if (auto* walker = GetComponent<PedestrianControllerNew>()) walker->SetEnabled(false);
  if (c < static_cast<int>(characterList.size()))
    if (engine::GameObject* figure = characterList[static_cast<std::size_t>(c)].get())
      if (auto* animator = figure->GetComponentInChildren<engine::Animator>(true)) animator->SetEnabled(false);
  // Only figure 1 has gravity switched on by the hit; for any other figure the rigidbody is left
  // as it was.
  if (c == kFallingFigure)
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetUseGravity(true);
  // A second hit while it falls does not put the disappearance off.
  if (!IsInvoking("HideChar")) Invoke("HideChar", kHideSeconds);
}

void CharacterEnabler::HideChar() { gameObject()->SetActive(false); }

void CharacterEnabler::Register(engine::TypeBuilder<CharacterEnabler>& t) {
  t.Field("characterList", &CharacterEnabler::characterList)
      .Field("c", &CharacterEnabler::c)
      .Op("HideChar", &CharacterEnabler::HideChar);
}

}  // namespace torvane::game
