/*
 * Lets the player give an action a new key and keeps the bindings free of clashes while doing so.
 * A KeyBindingButton captures the keyboard in Listen, Update waits for a fresh key press, and
 * RebindAction checks the key, settles conflicts on a copy of the bindings and hands that copy
 * over in one go. The line listening is held in g_listening, so that starting one cancels another.
 * Labels follow the bindings' generation number, which lets every line pick up a change made
 * elsewhere.
 */
#include "game/presentation/key_rebinding.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/run_context.h"
#include "engine/input/input.h"
#include "engine/input/input_bindings.h"
#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"

namespace torvane::game {

using engine::Input;
using engine::Key;

namespace {

std::string Join(const std::vector<Key>& keys) {
  std::string out;
  for (Key k : keys) out += (out.empty() ? "" : ", ") + std::string(engine::KeyLabel(k));
  return out.empty() ? "none" : out;
}

/// Why the desktop keeps a key for itself, or nothing.
const char* KeptFor(Key key) {
  switch (key) {
    case Key::Tab: return "moving between controls";
    case Key::F11: return "fullscreen";
    case Key::F12: return "screenshots";
    default: return nullptr;
  }
}

bool CancelsListening(Key key) { return key == Key::Escape || key == Key::PadB || key == Key::PadStart; }

// Names the line that owns the key capture; empty when none is listening.
engine::RunValue<engine::Ref<KeyBindingButton>> g_listening;

}  // namespace

// Built once and never changed, so pointers from FindKeyAction stay valid and RebindAction can
// compare actions by address. Every action needs at least one entry, since callers take
// entries.front().
const std::vector<KeyAction>& KeyActions() {
  static const std::vector<KeyAction> actions = {
      {"Accelerate", "Accelerate", {"Vertical+", "DriveOff"}},
      {"Brake", "Brake, reverse", {"Vertical-", "Brake"}},
      {"SteerLeft", "Steer left", {"Horizontal-"}},
      {"SteerRight", "Steer right", {"Horizontal+"}},
      {"Handbrake", "Handbrake", {"Handbrake"}},
      {"Nitrous", "Nitrous", {"Nitrous"}},
      {"Horn", "Horn", {"Horn"}},
      {"Camera", "Camera", {"Camera"}},
      {"Respawn", "Respawn", {"Respawn"}},
      {"Pause", "Pause", {"Pause"}},
      {"MenuUp", "Menu up", {"up"}, true},
      {"MenuDown", "Menu down", {"down"}, true},
      {"MenuLeft", "Menu left", {"left"}, true},
      {"MenuRight", "Menu right", {"right"}, true},
      {"MenuSelect", "Select", {"submit"}, true},
      {"MenuBack", "Back", {"cancel"}, true},
  };
  return actions;
}

const KeyAction* FindKeyAction(std::string_view id) {
  for (const KeyAction& a : KeyActions())
    if (a.id == id) return &a;
  return nullptr;
}

std::string KeyActionLine(const KeyAction& action) {
  return fmt::format("{}: {}", action.caption, Join(Input::bindings().KeysOf(action.entries.front())));
}

RebindOutcome RebindAction(std::string_view id, Key key) {
  const KeyAction* action = FindKeyAction(id);
  if (!action) return {false, fmt::format("There is no key setting named {}", id)};
  if (key == Key::None || engine::IsPadKey(key)) return {false, "Only keyboard keys can be set here"};
  if (const char* why = KeptFor(key)) return {false, fmt::format("{} is kept for {}", engine::KeyLabel(key), why)};
  // All edits go to this copy, so a refusal or a failed save leaves the bindings in use alone.
  engine::InputBindings changed = Input::bindings();
  const std::vector<Key> old = changed.KeysOf(action->entries.front());
  // Refused only when the key is already the sole one. An action on Up and W that is given W goes
  // on, and ends with W alone.
  if (old == std::vector<Key>{key}) return {false, fmt::format("{} is already {}", action->caption, engine::KeyLabel(key))};
  std::string note;
  for (const KeyAction& other : KeyActions()) {
    // Driving and menu actions may share a key; only actions of the same kind compete for it.
    if (&other == action || other.menu != action->menu) continue;
    std::vector<Key> keys = changed.KeysOf(other.entries.front());
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
    std::erase(keys, key);
    // Finds the first old key that is not the new one. If Accelerate has Up and W and takes Space
    // from an action that had only Space, that action gets Up.
    const auto mine = std::find_if(old.begin(), old.end(), [key](Key k) { return k != key; });
    if (keys.empty() && mine != old.end()) {
      keys = {*mine};
      note += fmt::format("; {} moves to {}", other.caption, engine::KeyLabel(*mine));
    } else {
      note += fmt::format("; {} keeps {}", other.caption, Join(keys));
    }
    for (std::string_view entry : other.entries) changed.RebindKeys(entry, keys);
  }
  // Replaces the keys of every entry of this action, which also frees the old key that was passed
  // on above.
  for (std::string_view entry : action->entries) changed.RebindKeys(entry, {key});
  if (!Input::ChangeBindings(std::move(changed))) return {false, "The new key cannot be saved (see the log); nothing changed"};
  engine::Log::Infof("key bindings: {} is now {}{}", action->caption, engine::KeyLabel(key), note);
  return {true, fmt::format("{}: {}{}", action->caption, engine::KeyLabel(key), note)};
}

void KeyBindingButton::Listen() {
  const KeyAction* a = FindKeyAction(action);
  if (!a) {
    engine::Log::Errorf("KeyBindingButton: there is no key setting named '{}'", action);
    return;
  }
  // Cancelling the other line turns key capture off, so this has to happen before capture is
  // switched on below.
  if (KeyBindingButton* other = g_listening.value().get(); other && other != this) other->Cancel();
  g_listening = engine::Ref<KeyBindingButton>(this);
  listening_ = true;
  // The key that chose this line (Enter on the focus) is still down: it is not the new key.
  heldAtStart_.assign(static_cast<std::size_t>(Key::Count), false);
  for (std::size_t k = 0; k < heldAtStart_.size(); ++k) heldAtStart_[k] = Input::GetKey(static_cast<Key>(k));
  Input::SetKeyCapture(true);
  if (engine::Text* t = label.get()) t->text = fmt::format("{}: press a key", a->caption);
  Say(fmt::format("Press the new key for {} (Esc leaves it as it is)", a->caption));
}

// Capture is released only by the line that owns it. The flag is cleared before Refresh, which
// leaves the label alone while listening.
void KeyBindingButton::Stop() {
  listening_ = false;
  if (g_listening.value().get() == this) {
    g_listening = engine::Ref<KeyBindingButton>();
    Input::SetKeyCapture(false);
  }
  Refresh();
}

void KeyBindingButton::Cancel() {
  if (!listening_) return;
  Stop();
  Say("Not changed");
}

// Without this, hiding the screen in the middle of listening would leave the keyboard captured.
void KeyBindingButton::OnDisable() {
  if (listening_) Stop();
}

void KeyBindingButton::Update() {
  if (!listening_) {
    if (shown_ != Input::bindingsGeneration()) Refresh();
    return;
  }
  for (std::size_t i = 1; i < heldAtStart_.size(); ++i) {
    const Key k = static_cast<Key>(i);
    // A key held since Listen counts again once it has been released: the Enter that chose the
    // line is ignored until it is let go and pressed anew.
    if (!Input::GetKey(k)) heldAtStart_[i] = false;
    if (heldAtStart_[i] || !Input::GetKeyDown(k)) continue;
    // Tested before pad keys are skipped, because two of the cancelling keys are pad buttons.
    if (CancelsListening(k)) {
      Cancel();
      return;
    }
    if (engine::IsPadKey(k)) continue;
    const RebindOutcome outcome = RebindAction(action, k);
    // Listening ends even if the key was refused. Stop also rewrites the label from the bindings
    // now in use.
    Stop();
    Say(outcome.message);
    return;
  }
}

void KeyBindingButton::Refresh() {
  // Recorded first, so Update does not refresh again until the bindings change once more.
  shown_ = Input::bindingsGeneration();
  const KeyAction* a = FindKeyAction(action);
  if (engine::Text* t = label.get(); t && a && !listening_) t->text = KeyActionLine(*a);
}

void KeyBindingButton::Say(std::string text) {
  if (engine::Text* t = messageText.get()) t->text = std::move(text);
}

void KeyBindingButton::Register(engine::TypeBuilder<KeyBindingButton>& t) {
  using K = KeyBindingButton;
  t.Field("action", &K::action).Field("label", &K::label).Field("messageText", &K::messageText).Op("Listen", &K::Listen).Op(
      "Cancel", &K::Cancel);
}

}  // namespace torvane::game
