/*
 * Register exposes logEventString as a field, so scene data can set the name that Start passes
 * unchanged to the analytics manager.
 */
#include "game/services/analytics_event_trigger.h"

#include "engine/reflect/type_builder.h"

#include "game/services/analytics_manager.h"

namespace torvane::game {

void AnalyticsEventTrigger::Start() { AnalyticsManager::Instance()->LogEvent(logEventString); }

void AnalyticsEventTrigger::Register(engine::TypeBuilder<AnalyticsEventTrigger>& t) {
  t.Field("logEventString", &AnalyticsEventTrigger::logEventString);
}

namespace {
}

}  // namespace torvane::game
