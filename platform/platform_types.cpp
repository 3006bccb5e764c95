/*
 * Runs every subsystem's registration once per process, however many callers or threads ask for
 * it.
 */
#include "platform/platform_types.h"

#include <mutex>

namespace torvane::platform {

void RegisterPlatformTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPedestriansTypes();
    RegisterVehiclesTypes();
  });
}

}  // namespace torvane::platform
