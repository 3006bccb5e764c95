// The component classes of this subsystem, registered once by the host at start-up.
#include "game/game_types.h"

#include "engine/reflect/type_builder.h"
#include "game/services/analytics_event_trigger.h"
#include "game/services/analytics_manager.h"
#include "game/services/check_internet.h"
#include "game/services/game_data.h"
#include "game/services/global_value.h"
#include "game/services/in_game_review_manager.h"
#include "game/services/my_remote_config.h"
#include "game/services/notification_permission.h"
#include "game/services/privacy_policy_panel.h"
#include "game/services/share_button.h"

namespace torvane::game {

// Pairs each class with the text name it is registered under, which here equals the class name. A
// new component of this subsystem needs its header included above and a line here; when renaming a
// class, change the string only if the registered name should change too.
void RegisterServicesTypes() {
  engine::RegisterComponent<AnalyticsEventTrigger>("AnalyticsEventTrigger");
  engine::RegisterComponent<AnalyticsManager>("AnalyticsManager");
  engine::RegisterComponent<CheckInternet>("CheckInternet");
  engine::RegisterComponent<NotificationPermission>("NotificationPermission");
  engine::RegisterComponent<GameData>("GameData");
  // GlobalValue does not derive from Component and cannot be constructed; its Register adds
  // class-wide values only.
  engine::RegisterComponent<GlobalValue>("GlobalValue");
  engine::RegisterComponent<InGameReviewManager>("InGameReviewManager");
  engine::RegisterComponent<MyRemoteConfig>("MyRemoteConfig");
  engine::RegisterComponent<PrivacyPolicyPanel>("PrivacyPolicyPanel");
  engine::RegisterComponent<ShareButton>("ShareButton");
}

}  // namespace torvane::game
