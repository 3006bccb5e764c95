#pragma once
#include <vector>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Counts the seconds a level scene has run and, at 60, 120, ... 360, shows only lucky-box
/// variant 1, 2, ... 6 of `luckyBox`. Variant 0 keeps the scene's state.
class ContinuousCountScript : public engine::Component {
 public:
  static constexpr int kSecondsPerVariant = 60;
  static constexpr int kLastVariant = 6;

  int count = 0;
  float interval = 1;
  std::vector<engine::Ref<engine::GameObject>> luckyBox;

  void Start() override;
  /// Waits `interval`, counts, switches variants on the minute, for as long as the scene lives.
  engine::Routine Count();
  /// Hides every variant and shows variant `index`.
  void ShowOnly(int index);

  static void Register(engine::TypeBuilder<ContinuousCountScript>& t);
};

}  // namespace torvane::game
