#pragma once
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "engine/ui/rect.h"

namespace torvane::engine {

class Component;

/// Moving through the shown buttons and toggles without a pointer: the keyboard's arrows, Tab,
/// Enter and Esc and a gamepad's d-pad, A and B. The focus is one control the player can press
/// now: shown, interactable, and the one a press at its centre reaches (a popup over a screen
/// takes its controls out of reach). It lives for the run and is dropped when its control goes.
class FocusNavigation {
 public:
  FocusNavigation() = delete;

  enum class Direction { Up, Down, Left, Right };

  /// The controls that can take the focus now, in reading order (top to bottom, then left to right).
  static std::vector<Component*> Candidates();
  /// The focused control, or null (also when it can no longer be reached).
  static Component* Focused();
  /// The focused control's object, for drawing its outline.
  static ObjectId FocusedObject();
  /// Focuses the nearest control that way from the focused one (the first when none is).
  static void Move(Direction d);
  /// Tab (+1) and Shift-Tab (-1): the next or previous control in reading order, wrapping.
  static void Step(int by);
  /// Enter or A: presses the focused control; false when none is focused.
  static bool Submit();
  /// Esc or B: presses the control that backs out of what is shown (Back, Close, No, Later, ...);
  /// false when nothing on screen backs out.
  static bool Cancel();
  static void Clear();
  /// Presses the first control whose object path ends with one of `pathEnds` (tried in order)
  /// and that can take the focus now; false when none can.
  static bool PressReachable(const std::vector<std::string>& pathEnds);
  /// The names of the controls Cancel presses, in the order it prefers them.
  static const std::vector<std::string>& BackNames();
};

}  // namespace torvane::engine
