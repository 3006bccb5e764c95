/*
 * Keeps the chosen number in a class-wide value, written before the load so that it is already set
 * when the scene changes.
 */
#include "game/menu/car_selector.h"
#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

#include "engine/scene/world.h"

namespace torvane::game {

void CarSelector::SelectCar(int i) {
  carID = i;
  engine::SceneManager::LoadScene("GamePlay");
}

void CarSelector::Register(engine::TypeBuilder<CarSelector>& t) {
  t.Op("SelectCar", &CarSelector::SelectCar).Static("carID", &CarSelector::carID);
}

}  // namespace torvane::game
