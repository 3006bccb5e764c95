#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Marks an area where pedestrians leave the scene; it has no behaviour of its own.
class PedastrianDestroyer : public engine::Component {
 public:
  static void Register(engine::TypeBuilder<PedastrianDestroyer>& t);
};

}  // namespace torvane::game
