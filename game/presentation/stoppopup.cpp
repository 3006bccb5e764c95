/*
 * Offers one registered operation, which disables the Animator on its own object.
 */
#include "game/presentation/stoppopup.h"

#include "engine/reflect/type_builder.h"

#include "engine/anim/animator.h"

namespace torvane::game {

void stoppopup::stopPopup() {
  // An object without an Animator is left as it is.
  if (auto* animator = GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

void stoppopup::Register(engine::TypeBuilder<stoppopup>& t) { t.Op("stopPopup", &stoppopup::stopPopup); }

}  // namespace torvane::game
