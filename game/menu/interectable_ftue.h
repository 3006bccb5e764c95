#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace torvane::game {

/// Sets one button's clickable state for a new player (stage 1); other stages leave it alone.
class InterectableFTUE : public engine::Component {
 public:
  bool isClickbale = false;
  engine::Ref<engine::Button> uiElementsButton;

  void OnEnable() override;

  static void Register(engine::TypeBuilder<InterectableFTUE>& t);
};

}  // namespace torvane::game
