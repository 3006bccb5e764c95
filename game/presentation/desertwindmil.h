#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Turns a windmill's rotor about its own x axis without end.
class Desertwindmil : public engine::Component {
 public:
  /// Degrees per second.
  float rotationSpeed = 3;

  void Update() override;

  static void Register(engine::TypeBuilder<Desertwindmil>& t);
};

}  // namespace torvane::game
