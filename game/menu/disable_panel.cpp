/*
 * Schedules DisPanel by name on each enable; the string given to Invoke must match the registered
 * one. An unset alert is ignored.
 */
#include "game/menu/disable_panel.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void DisablePanel::OnEnable() { Invoke("DisPanel", kCloseSeconds); }

void DisablePanel::DisPanel() {
  if (engine::GameObject* alert = disablePanelAlert.get()) alert->SetActive(false);
}

void DisablePanel::Register(engine::TypeBuilder<DisablePanel>& t) {
  t.Field("disablePanelAlert", &DisablePanel::disablePanelAlert).Op("DisPanel", &DisablePanel::DisPanel);
}

}  // namespace torvane::game
