/*
 * Runs the nine per-area registrations once per process; call_once makes a concurrent caller wait
 * until the first has finished them.
 */
#include "game/game_types.h"

#include <mutex>

namespace torvane::game {

void RegisterGameTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAdsTypes();
    RegisterAudioTypes();
    RegisterFlowTypes();
    RegisterGameplayTypes();
    RegisterMenuTypes();
    RegisterPresentationTypes();
    RegisterRewardsTypes();
    RegisterServicesTypes();
    RegisterWorldTypes();
  });
}

}  // namespace torvane::game
