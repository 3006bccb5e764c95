#pragma once
#include <vector>

#include "engine/anim/animator.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Marks the bystanders of a chase and holds their animators; no behaviour of its own.
class CivilPeople_Chase : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Animator>> animators;

  static void Register(engine::TypeBuilder<CivilPeople_Chase>& t);
};

}  // namespace torvane::game
