/*
 * Ties an element's enabled time to its world's list of pointer targets, and gives reflection its
 * tint and pointer flag.
 */
#include "engine/ui/graphic.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/raycast_targets.h"

namespace torvane::engine {

void Graphic::OnEnable() { RaycastTargets::Enable(*this); }

void Graphic::OnDisable() { RaycastTargets::Disable(*this); }

void Graphic::Register(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}


}  // namespace torvane::engine
