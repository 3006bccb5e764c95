#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Turns its object about its own forward axis without end.
class rotate : public engine::Component {
 public:
  /// Degrees per second.
  float rotationSpeed = 30;

  void Update() override;

  static void Register(engine::TypeBuilder<rotate>& t);
};

}  // namespace torvane::game
