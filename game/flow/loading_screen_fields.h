#pragma once
// The shared fields and operations of the two loading screens, registered under each class's
// own name. Included by their sources only.
#include "engine/reflect/type_builder.h"
#include "game/flow/loading_screen.h"

namespace torvane::game {

template <class T>
void LoadingScreen::RegisterLoadingFields(engine::TypeBuilder<T>& t) {
  using L = LoadingScreen;
  t.Field("cooldown", static_cast<engine::Ref<engine::Image> T::*>(&L::cooldown))
      .Field("coolingDown", static_cast<bool T::*>(&L::coolingDown))
      .Field("waitTime", static_cast<float T::*>(&L::waitTime))
      .Field("carslider", static_cast<engine::Ref<engine::Slider> T::*>(&L::carslider))
      .Field("textComponent", static_cast<engine::Ref<engine::Text> T::*>(&L::textComponent))
      .Field("textpercentage", static_cast<engine::Ref<engine::Text> T::*>(&L::textpercentage))
      .Field("textOptions", static_cast<std::vector<std::string> T::*>(&L::textOptions))
      .Field("backgrounds", static_cast<std::vector<ObjectRef> T::*>(&L::backgrounds))
      .Field("PrivacyPolicyPanel", static_cast<ObjectRef T::*>(&L::PrivacyPolicyPanel))
      .Op("OnClickContinueBtn", static_cast<void (T::*)()>(&L::OnClickContinueBtn));
}

}  // namespace torvane::game
