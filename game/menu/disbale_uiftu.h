#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Shows or hides one element for a new player (stage 1); other stages leave it alone.
class DisbaleUIFTU : public engine::Component {
 public:
  bool isEnable = false;
  engine::Ref<engine::GameObject> uiElement;

  void OnEnable() override;

  static void Register(engine::TypeBuilder<DisbaleUIFTU>& t);
};

}  // namespace torvane::game
