#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

class currentRoadNode;

/// Orders the racers of a desert race five times a second from their trackers, for the HUD
/// only: the race itself is decided at the finish line.
class positioningManager : public engine::Component {
 public:
  std::vector<engine::Ref<currentRoadNode>> Ais;
  engine::Ref<currentRoadNode> player;

  /// Collects the trackers and starts ranking.
  void Inilialize();
  /// One ranking now.
  void Rank();

  void Update() override;

  static void Register(engine::TypeBuilder<positioningManager>& t);

 private:
  void Collect();

  float timeToCheckPos = 0.2f;
  float timePassed = 0;
  bool isReady = false;
};

}  // namespace torvane::game
