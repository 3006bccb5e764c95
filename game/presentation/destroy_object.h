#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Removes its own object 1.5 s after the scene starts.
class DestroyObject : public engine::Component {
 public:
  static constexpr double kDelaySeconds = 1.5;

  void Start() override;

  static void Register(engine::TypeBuilder<DestroyObject>& t);
};

}  // namespace torvane::game
