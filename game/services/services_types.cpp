// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/services/analytics_event_trigger.h"
#include "game/services/analytics_manager.h"
#include "game/services/check_internet.h"
#include "game/services/notification_permission.h"

namespace torvane::game {

void RegisterServicesTypes() {
  engine::RegisterComponent<AnalyticsEventTrigger>("AnalyticsEventTrigger");
  engine::RegisterComponent<AnalyticsManager>("AnalyticsManager");
  engine::RegisterComponent<CheckInternet>("CheckInternet");
  engine::RegisterComponent<NotificationPermission>("NotificationPermission");
}

}  // namespace torvane::game
