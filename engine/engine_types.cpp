/*
 * Runs each engine module's type registration once per process; concurrent callers wait for the
 * first to finish.
 */
#include "engine/engine_types.h"

#include <mutex>

namespace torvane::engine {

void RegisterEngineTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAnimTypes();
    RegisterAppTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
  });
}

}  // namespace torvane::engine
