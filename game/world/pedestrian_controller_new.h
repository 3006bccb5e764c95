#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A pedestrian walking its route point by point; it stays at the last point.
class PedestrianControllerNew : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> target;
  /// Units per second.
  float speed = 1;

  void Update() override;

  static void Register(engine::TypeBuilder<PedestrianControllerNew>& t);

 private:
  int index = 0;
};

}  // namespace torvane::game
