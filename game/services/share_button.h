#pragma once
#include <string>

#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace torvane::game {

/// Opens the share sheet with an invitation to the game. One share at a time: taps while the
/// sheet is up are ignored until the application has the focus again.
class ShareButton : public engine::Component {
 public:
  static constexpr const char* kSubject = "Torvane";
  static constexpr const char* kTextPrefix = "Play and Enjoy the car Drive ";
  static constexpr const char* kChooserTitle = "Share your high score";

  engine::Ref<engine::Button> shareButton;
  /// Whether the application has the focus, as last reported.
  bool isFocus = false;
  /// True while a share is in progress.
  bool isProcessing = false;

  void Awake() override;
  void Start() override;
  void OnApplicationFocus(bool focus) override;
  /// A share cut short by hiding the button's object ends there: later taps work again.
  void OnDisable() override;

  /// Starts a share unless one is in progress.
  void ShareText();
  /// The share: the sheet (outside the editor), then a wait for the focus to come back.
  engine::Routine ShareTextRoutine();

  /// "Play and Enjoy the car Drive " followed by the game's store page.
  static std::string InvitationText();

  static void Register(engine::TypeBuilder<ShareButton>& t);
};

}  // namespace torvane::game
