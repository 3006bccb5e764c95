#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Opens the privacy-policy web page.
class PrivacyPolicyPanel : public engine::Component {
 public:
  /// The page opened; an empty address opens nothing.
  std::string privacyPolicyUrl = "https://torvane.example/privacy-policy";

  /// Opens privacyPolicyUrl in the system browser.
  void OpenPrivayPolicyLink();

  static void Register(engine::TypeBuilder<PrivacyPolicyPanel>& t);
};

}  // namespace torvane::game
