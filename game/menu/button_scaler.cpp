/*
 * Switches the object's local scale between two fixed sizes from a pair of registered handlers;
 * release writes 1 rather than a scale remembered from before the press.
 */
#include "game/menu/button_scaler.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void ButtonScaler::OnButtonDown() { transform().SetLocalScale({pressedScale, pressedScale, 1}); }

void ButtonScaler::OnButtonUp() { transform().SetLocalScale({1, 1, 1}); }

void ButtonScaler::Register(engine::TypeBuilder<ButtonScaler>& t) {
  t.Field("pressedScale", &ButtonScaler::pressedScale)
      .Op("OnButtonDown", &ButtonScaler::OnButtonDown)
      .Op("OnButtonUp", &ButtonScaler::OnButtonUp);
}

}  // namespace torvane::game
