#pragma once
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::game {

/// The launch splash: the once-per-launch bookkeeping of the store, then the logo gives way
/// to the launch loading screen 4 s after the scene starts.
class HideLogo : public engine::Component {
 public:
  /// Shown during the splash.
  engine::Ref<engine::GameObject> logoTexture;
  /// The launch loading screen, hidden during the splash.
  engine::Ref<engine::GameObject> loading;

  /// Splash event, fresh-install clear, stage step, then Hide in 4 s.
  void Start() override;
  /// Hides the logo and shows the loading screen.
  void Hide();

  /// The fresh-install clear and the stage step of one launch, in that order.
  static void LaunchBookkeeping();

  static void Register(engine::TypeBuilder<HideLogo>& t);
};

}  // namespace torvane::game
