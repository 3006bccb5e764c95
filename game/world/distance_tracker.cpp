/*
 * Adds up the distance between successive frame positions and writes the total to a label.
 */
#include "game/world/distance_tracker.h"

#include "engine/reflect/type_builder.h"

#include <fmt/format.h>

namespace torvane::game {

void DistanceTracker::Update() {
  const engine::Vec3 now = transform().position();
  // The first frame only takes a starting point, so the distance from the world origin to the
  // spawn position isn't counted.
  if (!started_) {
    lastPosition = now;
    started_ = true;
  }
  // Positions are in metres: 1340 m driven shows as "1.3Km". A jump to another place counts as
  // distance too.
  totalDistanceKm += glm::distance(now, lastPosition) / 1000.0f;
  if (engine::Text* label = DistanceText.get()) label->text = fmt::format("{:.1f}Km", totalDistanceKm);
  lastPosition = now;
}

void DistanceTracker::Register(engine::TypeBuilder<DistanceTracker>& t) {
  t.Field("lastPosition", &DistanceTracker::lastPosition)
      .Field("totalDistanceKm", &DistanceTracker::totalDistanceKm)
      .Field("DistanceText", &DistanceTracker::DistanceText);
}

}  // namespace torvane::game
