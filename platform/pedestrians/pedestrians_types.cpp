// The component classes of this subsystem, registered once by the host at start-up.
#include "platform/platform_types.h"

#include "engine/reflect/type_builder.h"
#include "platform/pedestrians/pedestrian_animator.h"
#include "platform/pedestrians/pedestrian_walker.h"

namespace torvane::platform {

void RegisterPedestriansTypes() {
  engine::RegisterComponent<PedestrianAnimator>("PedestrianAnimator");
  engine::RegisterComponent<PedestrianWalker>("PedestrianWalker");
}

}  // namespace torvane::platform
