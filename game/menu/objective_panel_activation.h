#pragma once
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The menu's objective panel: the preview and briefing of the level chosen in the level list.
class ObjectivePanelActivation : public engine::Component {
 public:
  /// One preview object per level.
  std::vector<engine::Ref<engine::GameObject>> missionRender;
  /// One briefing per level.
  std::vector<std::string> missionText;
  engine::Ref<engine::Text> missionTxt;

  /// Shows the chosen level's preview and briefing; earlier previews stay as they are.
  void OnEnable() override;
  /// Shows the menu's loading panel and hides the objective panel.
  void onclickNextButton();

  static void Register(engine::TypeBuilder<ObjectivePanelActivation>& t);
};

}  // namespace torvane::game
