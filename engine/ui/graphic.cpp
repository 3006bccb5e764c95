/*
 * Registers the tint and the pointer-catching flag as reflected fields of Graphic.
 */
#include "engine/ui/graphic.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {

void Graphic::Register(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}


}  // namespace torvane::engine
