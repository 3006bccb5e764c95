#pragma once
#include "engine/core/run_value.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// An older way into a level by vehicle number: stores it and loads the scene "GamePlay". No
/// menu flow calls it and the build list has no such scene, so the load is refused in the log.
class CarSelector : public engine::Component {
 public:
  /// The vehicle number last chosen; nothing reads it.
  static inline engine::RunValue<int> carID{0};

  void SelectCar(int i);

  static void Register(engine::TypeBuilder<CarSelector>& t);
};

}  // namespace torvane::game
