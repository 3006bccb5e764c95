#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The press effect of a button: shrunk while pressed.
class ButtonScaler : public engine::Component {
 public:
  float pressedScale = 0.9f;

  /// Scales the object to (pressedScale, pressedScale, 1).
  void OnButtonDown();
  /// Back to (1, 1, 1).
  void OnButtonUp();

  static void Register(engine::TypeBuilder<ButtonScaler>& t);
};

}  // namespace torvane::game
