/*
 * Steps through a list of objects on a timer in the coroutine Show, which OnEnable starts.
 * ShowOnly does the switching for both the timer and ResetCars, and currentCarIndex carries the
 * position from one step to the next.
 */
#include "game/menu/show_cars_ftue.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::game {

void ShowCarsFTUE::OnEnable() {
  if (cars.empty()) {
    engine::Log::Errorf("ShowCarsFTUE on {}: no vehicles to show", gameObject()->Path());
    return;
  }
  StartCoroutine(Show());
}

void ShowCarsFTUE::HideAllCars() {
  for (const auto& car : cars)
    if (engine::GameObject* c = car.get()) c->SetActive(false);
}

void ShowCarsFTUE::ResetCars() { ShowOnly(0); }

void ShowCarsFTUE::ShowOnly(int index) {
  // Hiding everything first means that an index out of range leaves nothing on show.
  HideAllCars();
  if (index >= 0 && index < static_cast<int>(cars.size()))
    if (engine::GameObject* c = cars[static_cast<std::size_t>(index)].get()) c->SetActive(true);
}

engine::Routine ShowCarsFTUE::Show() {
  ShowOnly(currentCarIndex);
  co_await engine::WaitForSeconds{displayTime};
  while (true) {
    // Checked after each wait because the public list may have been emptied meanwhile, and the
    // modulo below would then divide by zero.
    if (cars.empty()) co_return;
    currentCarIndex = (currentCarIndex + 1) % static_cast<int>(cars.size());
    ShowOnly(currentCarIndex);
    // With 15 entries, a start at 0 and 2 s each, 14 waits lead here after about 28 s.
    if (currentCarIndex == kLastEntry) {
      if (engine::Button* select = SelectCar.get()) select->gameObject()->SetActive(true);
      co_return;
    }
    co_await engine::WaitForSeconds{displayTime};
  }
}

void ShowCarsFTUE::Register(engine::TypeBuilder<ShowCarsFTUE>& t) {
  using S = ShowCarsFTUE;
  t.Field("cars", &S::cars)
      .Field("displayTime", &S::displayTime)
      .Field("currentCarIndex", &S::currentCarIndex)
      .Field("SelectCar", &S::SelectCar)
      .Op("HideAllCars", &S::HideAllCars)
      .Op("ResetCars", &S::ResetCars);
}

}  // namespace torvane::game
