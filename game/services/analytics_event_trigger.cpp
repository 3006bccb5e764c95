#include "game/services/analytics_event_trigger.h"

#include "game/services/analytics_manager.h"

namespace torvane::game {

void AnalyticsEventTrigger::Start() { AnalyticsManager::Instance()->LogEvent(logEventString); }

void AnalyticsEventTrigger::Register(engine::TypeBuilder<AnalyticsEventTrigger>& t) {
  t.Field("logEventString", &AnalyticsEventTrigger::logEventString);
}

namespace {
const bool kRegistered = engine::RegisterComponent<AnalyticsEventTrigger>("AnalyticsEventTrigger");
}

}  // namespace torvane::game
