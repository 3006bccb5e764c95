/*
 * Registers a component that exposes no fields or operations to reflection.
 */
#include "game/world/pedastrian_destroyer.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void PedastrianDestroyer::Register(engine::TypeBuilder<PedastrianDestroyer>&) {}

}  // namespace torvane::game
