#include "engine/ui/graphic.h"

namespace torvane::engine {

void Graphic::Register(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

namespace {
const bool kRegistered = RegisterComponent<Graphic>("Graphic");
}  // namespace

}  // namespace torvane::engine
