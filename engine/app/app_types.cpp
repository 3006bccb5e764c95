// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/app/system_info.h"

namespace torvane::engine {

void RegisterAppTypes() {
  engine::RegisterComponent<Application>("Application");
  engine::RegisterComponent<Screen>("Screen");
  engine::RegisterComponent<SystemInfo>("SystemInfo");
}

}  // namespace torvane::engine
