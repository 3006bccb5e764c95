/*
 * Ranks the racers of a level at intervals by comparing their road trackers. Inilialize settles
 * the field and opens the gate that Update checks; after that Rank runs each time timeToCheckPos
 * has passed and writes positionInRace into the trackers.
 */
#include "game/world/positioning_manager.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "game/world/current_road_node.h"

namespace torvane::game {

namespace {
/// B is behind A: fewer nodes, or as many and farther from the next one.
bool Behind(const currentRoadNode& b, const currentRoadNode& a) {
  // Equal node and equal distance put neither behind the other, so such racers share a position.
  return b.currentNode < a.currentNode ||
         (b.currentNode == a.currentNode && b.distanceFromNextNode > a.distanceFromNextNode);
}
}  // namespace

// The scene is searched only if neither a player nor an AI was assigned; a partly filled field is
// kept as it is.
void positioningManager::Inilialize() {
  // The scene may name the field; otherwise every tracker of the scene races.
  if (!player && Ais.empty()) Collect();
  // Ranking goes on among the AI racers alone.
  if (!player) engine::Log::Error("positioningManager: the race has no player tracker");
  timePassed = 0;
  isReady = true;
}

void positioningManager::Collect() {
  for (currentRoadNode* tracker : engine::FindObjectsOfType<currentRoadNode>()) {
    if (tracker->isPlayer) {
      if (player) engine::Log::Errorf("positioningManager: more than one player tracker; ranking {}", player->gameObject()->Path());
      else player = tracker;
    } else {
      Ais.emplace_back(tracker);
    }
  }
}

void positioningManager::Update() {
  if (!isReady) return;
  timePassed += static_cast<float>(engine::Time::deltaTime());
  if (timePassed < timeToCheckPos) return;
  timePassed = 0;
  Rank();
}

void positioningManager::Rank() {
  std::vector<currentRoadNode*> ais;
  for (const auto& a : Ais)
    if (currentRoadNode* t = a.get()) ais.push_back(t);
  currentRoadNode* me = player.get();
  // The player is not counted in field. With three AIs and a player the leader has three behind
  // and gets 0, the last gets 3; without a player the numbers run from 1 to 3.
  const int field = static_cast<int>(ais.size());
  for (currentRoadNode* a : ais) {
    int behind = 0;
    for (currentRoadNode* b : ais)
      if (b != a && Behind(*b, *a)) ++behind;
    if (me && Behind(*me, *a)) ++behind;
    a->positionInRace = field - behind;
  }
  if (me) {
    int behind = 0;
    for (currentRoadNode* b : ais)
      if (Behind(*b, *me)) ++behind;
    me->positionInRace = field - behind;
  }
}

void positioningManager::Register(engine::TypeBuilder<positioningManager>& t) {
  using P = positioningManager;
  t.Field("Ais", &P::Ais)
      .Field("player", &P::player)
      .Field("timeToCheckPos", &P::timeToCheckPos)
      .Field("timePassed", &P::timePassed)
      .Field("isReady", &P::isReady)
      .Op("Inilialize", &P::Inilialize)
      .Op("Rank", &P::Rank);
}

}  // namespace torvane::game
