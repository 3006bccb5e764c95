// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/anim/animator.h"

namespace torvane::engine {

void RegisterAnimTypes() {
  engine::RegisterComponent<Animator>("Animator");
}

}  // namespace torvane::engine
