/*
 * Joins prefix and number into an event name; the range check only warns, so level 17 still yields
 * "user_fail_level17" beside the log line.
 */
#include "game/services/analytics_events.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "game/foundation/career_levels.h"

namespace torvane::game::events {

std::string LevelEventName(std::string_view prefix, int levelNumber) {
  if (levelNumber < 1 || levelNumber > kCareerLevels)
    engine::Log::Warningf("Analytics event {}: level number {} is outside 1..{}", prefix, levelNumber, kCareerLevels);
  return fmt::format("{}{}", prefix, levelNumber);
}

}  // namespace torvane::game::events
