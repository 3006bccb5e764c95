#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A hint that is hidden when the scene starts unless told otherwise.
class ToolTip : public engine::Component {
 public:
  bool m_disableOnStart = true;

  void Start() override;

  static void Register(engine::TypeBuilder<ToolTip>& t);
};

}  // namespace torvane::game
