/*
 * Opens the panel's own address, read at the moment of the call, so a value set through reflection
 * beforehand is the one used.
 */
#include "game/services/privacy_policy_panel.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"

namespace torvane::game {

void PrivacyPolicyPanel::OpenPrivayPolicyLink() { engine::Application::OpenURL(privacyPolicyUrl); }

void PrivacyPolicyPanel::Register(engine::TypeBuilder<PrivacyPolicyPanel>& t) {
  t.Field("privacyPolicyUrl", &PrivacyPolicyPanel::privacyPolicyUrl)
      .Op("OpenPrivayPolicyLink", &PrivacyPolicyPanel::OpenPrivayPolicyLink);
}

}  // namespace torvane::game
