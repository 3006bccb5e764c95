#pragma once
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Moves its object once along a fixed route during a cutscene and stays at the last point.
class Chase_CutSceneController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> target;
  /// Units per second.
  float speed = 1;

  void Update() override;
  bool complete() const { return isComplete; }

  static void Register(engine::TypeBuilder<Chase_CutSceneController>& t);

 private:
  int index = 0;
  bool isComplete = false;
};

}  // namespace torvane::game
