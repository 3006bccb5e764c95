/*
 * Registers the fields of the garage record under text names so that scene data can fill them; it
 * holds no run-time logic of its own.
 */
#include "game/menu/car_info_script.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void CarInfoScript::Register(engine::TypeBuilder<CarInfoScript>& t) {
  using C = CarInfoScript;
  // These strings are the names the scene data uses, so a member can be renamed freely as long as
  // its string stays the same.
  t.Field("carID", &C::carID)
      .Field("isLocked", &C::isLocked)
      .Field("watchad", &C::watchad)
      .Field("totalwatchadCount", &C::totalwatchadCount)
      .Field("watchadCount", &C::watchadCount)
      .Field("carPrice", &C::carPrice)
      .Field("carName", &C::carName)
      .Field("speed", &C::speed)
      .Field("handling", &C::handling)
      .Field("roadgrip", &C::roadgrip)
      .Field("acceleration", &C::acceleration)
      .Field("speedX", &C::speedX)
      .Field("handlingX", &C::handlingX)
      .Field("roadgripX", &C::roadgripX)
      .Field("accelerationX", &C::accelerationX)
      .Field("classcat", &C::classcat)
      .Field("carRank", &C::carRank);
}

}  // namespace torvane::game
