#pragma once
#include <vector>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace torvane::game {

/// The vehicle show of a new player's first visit: one vehicle after another for `displayTime`
/// seconds each, until entry 14 comes up, which stays on show while the select button appears.
/// A list of fewer than fifteen entries never reaches 14 and cycles while the object is active.
class ShowCarsFTUE : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> cars;
  float displayTime = 2;
  /// Entry on show; not reset when the show starts again.
  int currentCarIndex = 0;
  /// Revealed at the end of the show.
  engine::Ref<engine::Button> SelectCar;

  static constexpr int kLastEntry = 14;

  /// Starts a new show from the current entry.
  void OnEnable() override;
  void HideAllCars();
  /// Hides every entry, then shows entry 0.
  void ResetCars();

  static void Register(engine::TypeBuilder<ShowCarsFTUE>& t);

 private:
  void ShowOnly(int index);
  engine::Routine Show();
};

}  // namespace torvane::game
