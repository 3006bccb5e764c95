#pragma once
#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The count of a box-breaking mission: the fourth box broken wins it.
class Destrucable : public engine::Component {
 public:
  /// Set when the scene starts; the vehicle's "Breakable Box" rule calls it.
  static inline engine::ClassInstance<Destrucable> instance;

  /// Boxes broken.
  int counter = 0;
  /// Carries the break's particle effect and sound; its first child a second particle effect.
  engine::Ref<engine::GameObject> destroyedable;

  void Start() override;
  /// One box broken.
  void BreakBox();

  static void Register(engine::TypeBuilder<Destrucable>& t);
};

}  // namespace torvane::game
