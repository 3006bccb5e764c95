/*
 * Tracks how far a racer has come along the scene's waypoint path. Initialized copies the path's
 * nodes and sets the ready flag; until then FixedUpdate does nothing. Each physics step then moves
 * currentNode on when the racer is near enough, applies the player's shortcut rule, and refreshes
 * the distance and the place label.
 */
#include "game/world/current_road_node.h"

#include "engine/reflect/type_builder.h"

#include <string>

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::game {

namespace {
// 0-based, so the player's label reads 3 until the ranking writes a place.
constexpr int kPlaceBeforeRanking = 2;

bool NameHas(const engine::GameObject* o, const char* part) {
  return o && o->name().find(part) != std::string::npos;
}
}  // namespace

void currentRoadNode::Initialized() {
  roadNodes.clear();
  xtemp.clear();
  currentNode = 0;
  positionInRace = kPlaceBeforeRanking;
  platform::WaypointPath* course = engine::FindObjectOfType<platform::WaypointPath>();
  if (!course) {
    engine::Log::Errorf("currentRoadNode on {}: the scene has no waypoint path to follow", gameObject()->Path());
  } else {
    engine::GameObject* first = course->At(0);
    engine::Log::Infof("Road nodes: {}, first: {}", course->count(), first ? first->name() : std::string("none"));
    // Empty path entries are skipped, so an index into roadNodes can be lower than the same node's
    // index on the path.
    for (std::size_t i = 0; i < course->count(); ++i)
      if (engine::GameObject* node = course->At(i)) xtemp.emplace_back(node);
  }
  roadNodes = xtemp;
  // Set even when no path was found; FixedUpdate then stops at its empty-list check.
  isReady = true;
}

engine::GameObject* currentRoadNode::Node(int i) const {
  return i >= 0 && i < static_cast<int>(roadNodes.size()) ? roadNodes[static_cast<std::size_t>(i)].get() : nullptr;
}

// A node that can't be resolved gives 0, which is below any positive distanceToChangeNode and so
// counts as reached.
float currentRoadNode::DistanceTo(int i) const {
  engine::GameObject* node = Node(i);
  return node ? glm::distance(transform().position(), node->transform().position()) : 0.0f;
}

void currentRoadNode::FixedUpdate() {
  if (!isReady || roadNodes.empty()) return;
  const int last = static_cast<int>(roadNodes.size()) - 1;
  if (currentNode < last) {
    engine::GameObject* node = Node(currentNode);
    if (!NameHas(node, "ShortCut") || !isPlayer) {
      // Rivals take this branch for every node, the player only for nodes without "ShortCut" in
      // the name.
      if (DistanceTo(currentNode) < distanceToChangeNode) ++currentNode;
    } else if (NameHas(node, "Start")) {
      // Entering a shortcut looks ahead for its end. With "Start" at 4 and "End" at 7, the end
      // index becomes 7 and currentNode 5; coming within range of node 7 then sets currentNode to
      // 8.
      for (int i = currentNode; i <= last; ++i) {
        if (NameHas(Node(i), "End")) {
          nextShortCutEndIndex = i;
          break;
        }
      }
      crossedNextPoint = true;
      ++currentNode;
    }
    if (crossedNextPoint && DistanceTo(nextShortCutEndIndex) < distanceToChangeNode) {
      crossedNextPoint = false;
      // An "End" node last on the course would point past it; stay on the last node then.
      currentNode = std::min(nextShortCutEndIndex + 1, last);
    }
  }
  // Measured after any advance, so it belongs to the node now being headed for.
  distanceFromNextNode = DistanceTo(currentNode);
  if (isPlayer)
    if (engine::Text* label = positionText.get()) label->text = std::to_string(positionInRace + 1);
}

void currentRoadNode::Register(engine::TypeBuilder<currentRoadNode>& t) {
  using C = currentRoadNode;
  t.Field("roadNodes", &C::roadNodes)
      .Field("currentNode", &C::currentNode)
      .Field("distanceToChangeNode", &C::distanceToChangeNode)
      .Field("distanceFromNextNode", &C::distanceFromNextNode)
      .Field("positionInRace", &C::positionInRace)
      .Field("positionText", &C::positionText)
      .Field("isPlayer", &C::isPlayer)
      .Field("nextShortCutEndIndex", &C::nextShortCutEndIndex)
      .Field("crossedNextPoint", &C::crossedNextPoint)
      .Field("isReady", &C::isReady)
      .Field("xtemp", &C::xtemp)
      .Op("Initialized", &C::Initialized);
}

}  // namespace torvane::game
