#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Freezes a popup in its last pose: an animation event switches the object's animator off.
class stoppopup : public engine::Component {
 public:

  void stopPopup();

  static void Register(engine::TypeBuilder<stoppopup>& t);
};

}  // namespace torvane::game
