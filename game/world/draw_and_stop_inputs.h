#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

class NavmeshPathDraw;

/// Development aid on desktop builds: S stops the guidance line, A draws it again.
class DrawAndStopInputs : public engine::Component {
 public:
  engine::Ref<NavmeshPathDraw> navmeshDraw;

  void Update() override;

  static void Register(engine::TypeBuilder<DrawAndStopInputs>& t);
};

}  // namespace torvane::game
