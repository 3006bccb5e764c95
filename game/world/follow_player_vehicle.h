#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// Keeps its object on the player's vehicle (the vehicle hooks' `instsnce`), for what has to
/// start from wherever the player is: the guidance line, a pursuer's target point.
class FollowPlayerVehicle : public engine::Component {
 public:
  void Awake() override;
  void LateUpdate() override;

  static void Register(engine::TypeBuilder<FollowPlayerVehicle>& t);

 private:
  void Follow();
};

}  // namespace torvane::game
