/*
 * Schedules its own object's removal as soon as it starts, and registers no fields.
 */
#include "game/presentation/destroy_object.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void DestroyObject::Start() { engine::Destroy(gameObject(), kDelaySeconds); }

void DestroyObject::Register(engine::TypeBuilder<DestroyObject>&) {}

}  // namespace torvane::game
