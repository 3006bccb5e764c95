#pragma once
#include <memory>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// A racer's progress along the course's road nodes (the scene's waypoint path): the node it is
/// heading for and its distance to it. The player's tracker is credited with a whole shortcut
/// ("ShortCut" nodes from a "Start" to an "End") once it reaches the shortcut's end node.
class currentRoadNode : public engine::Component {
 public:
  using NodeList = std::vector<engine::Ref<engine::GameObject>>;

  /// The course's nodes in driving order, filled by Initialized.
  NodeList roadNodes;
  /// The node the racer is heading for.
  int currentNode = 0;
  /// A node counts as reached closer than this, in metres.
  float distanceToChangeNode = 5;
  /// Distance to roadNodes[currentNode], refreshed every physics step.
  float distanceFromNextNode = 0;
  /// 0-based place, written by the ranking.
  int positionInRace = 0;
  /// The HUD's place label (player only).
  engine::Ref<engine::Text> positionText;
  bool isPlayer = false;

  /// Loads the course and starts tracking.
  void Initialized();
  bool ready() const { return isReady; }

  void FixedUpdate() override;

  static void Register(engine::TypeBuilder<currentRoadNode>& t);

 private:
  engine::GameObject* Node(int i) const;
  float DistanceTo(int i) const;

  int nextShortCutEndIndex = 0;
  bool crossedNextPoint = false;
  bool isReady = false;
  NodeList xtemp;
};

}  // namespace torvane::game
