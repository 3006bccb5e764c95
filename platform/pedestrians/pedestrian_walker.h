#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::platform {

/// Walks its object along a route of points at a steady pace, turning to face where it goes,
/// and stays at the last point. Disabling it stops the figure where it is (a pedestrian knocked
/// down stops walking); enabling it again walks on toward the same point.
class PedestrianWalker : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> route;
  /// Metres per second.
  float speed = 1;
  /// Turn to face the direction of travel.
  bool faceDirection = true;

  /// The route point being walked to; route.size() once the walk is over.
  int pointIndex() const { return index_; }
  bool finished() const { return index_ >= static_cast<int>(route.size()); }
  /// Metres covered since the walk began; its animator paces the stride by it.
  float distanceWalked() const { return walked_; }

  void Update() override;

  static void Register(engine::TypeBuilder<PedestrianWalker>& t);

 private:
  int index_ = 0;
  float walked_ = 0;
};

}  // namespace torvane::platform
