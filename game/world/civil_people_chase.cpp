/*
 * Exposes the animator list to the reflection system, the only code this component needs.
 */
#include "game/world/civil_people_chase.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void CivilPeople_Chase::Register(engine::TypeBuilder<CivilPeople_Chase>& t) {
  t.Field("animators", &CivilPeople_Chase::animators);
}

}  // namespace torvane::game
