#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// One line of the settings' key list: what the player does, and the binding entries that change
/// together when it gets a new key (accelerating also hands the car over; the brake key also
/// holds the on-screen brake).
struct KeyAction {
  std::string_view id;
  std::string_view caption;
  std::vector<std::string_view> entries;  // the first one's keys are the ones shown
  bool menu = false;                      // a menu action: its keys are compared with menu actions only
};

/// The driving actions, then the menu actions, in the order the settings list them.
const std::vector<KeyAction>& KeyActions();
const KeyAction* FindKeyAction(std::string_view id);
/// "Accelerate: Up, W" for the bindings in use.
std::string KeyActionLine(const KeyAction& action);

/// What a new key did, in words for the player.
struct RebindOutcome {
  bool changed = false;
  std::string message;
};

/// Makes `key` the action's one keyboard key (controller buttons stay). Another action of the same
/// kind that used the key gives it up; left with no key, it takes this action's old first key
/// (the two swap). Keys the desktop keeps for itself (Tab, F11, F12) are refused. Saved at once.
RebindOutcome RebindAction(std::string_view id, engine::Key key);

/// A line of the key list that the player selects to give its action a new key: the next keyboard
/// key pressed is bound (Esc, or a pad's B or Start, leaves it as it was). While it listens the
/// keys drive nothing else (Input::SetKeyCapture).
class KeyBindingButton : public engine::Component {
 public:
  /// A KeyActions id ("Accelerate", "SteerLeft", "MenuUp").
  std::string action;
  engine::Ref<engine::Text> label;
  /// Where what a key did is said.
  engine::Ref<engine::Text> messageText;

  /// Starts listening for the new key (the one a listening line elsewhere was waiting for is dropped).
  void Listen();
  /// Stops listening, changing nothing.
  void Cancel();
  bool listening() const { return listening_; }

  void OnEnable() override { Refresh(); }
  void OnDisable() override;
  void Update() override;

  static void Register(engine::TypeBuilder<KeyBindingButton>& t);

 private:
  void Refresh();
  void Say(std::string text);
  void Stop();
  bool listening_ = false;
  unsigned shown_ = 0;
  std::vector<bool> heldAtStart_;
};

}  // namespace torvane::game
