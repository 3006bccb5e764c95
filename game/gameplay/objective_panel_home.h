#pragma once
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The briefing on a level scene's objective panel, filled each time the panel is shown.
class ObjectivePanelHome : public engine::Component {
 public:
  /// One briefing text per level index.
  std::vector<std::string> missionText;
  /// The label the briefing goes into.
  engine::Ref<engine::Text> missionTxt;

  void OnEnable() override;

  /// The level index whose briefing is shown for these stored keys.
  static int BriefingIndex(int playingPlayedLevel, int levelCount, int skipLevel);

  static void Register(engine::TypeBuilder<ObjectivePanelHome>& t);
};

}  // namespace torvane::game
