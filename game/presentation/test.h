#pragma once

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// A development diagnostic: logs the skinned meshes under its object with their blend shapes.
class Test : public engine::Component {
 public:

  void Start() override;

  static void Register(engine::TypeBuilder<Test>& t);
};

}  // namespace torvane::game
