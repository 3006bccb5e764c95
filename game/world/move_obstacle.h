#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// An obstacle that turns about its own up axis.
class moveObstacle : public engine::Component {
 public:
  /// Degrees per second.
  float speed = 5;

  void Update() override;

  static void Register(engine::TypeBuilder<moveObstacle>& t);
};

}  // namespace torvane::game
