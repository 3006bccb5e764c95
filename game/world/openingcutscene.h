#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The 3-2-1-GO that opens a new player's first level. Its animator, started half a second
/// after the countdown appears, fires the steps; the last one hands the screen back to the
/// gameplay controller.
class openingcutscene : public engine::Component {
 public:
  engine::Ref<engine::GameObject> three, two, one, go;

  void OnEnable() override;

  /// Starts the countdown animation.
  void DelayMethod();
  void HideThree();
  void ShowTwo();
  void HideTwo();
  void ShowOne();
  void HideOne();
  void ShowGo();
  /// The end: driving camera, driving screen and read-outs back, the countdown gone.
  void HideGo();

  static void Register(engine::TypeBuilder<openingcutscene>& t);
};

}  // namespace torvane::game
