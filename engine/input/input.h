#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/vector.h"
#include "engine/input/input_bindings.h"
#include "engine/input/key.h"
#include "engine/input/touch.h"

namespace torvane::engine {

/// The input state of the current frame: pointer buttons and position, axes, touches and keys.
///
/// The desktop front end and the scenario runner feed it; game code reads it. Each frame
/// starts with BeginFrame, which clears the Down/Up edges and ages the touches (Began and
/// Moved become Stationary, Ended and Canceled disappear). BeginFrame ages only what a
/// frame of the world has already seen, so input fed between two frames — before or after
/// BeginFrame — is always seen by the next frame. A touch that begins or moves and ends
/// within one frame reports Ended one frame later, so every phase is seen once.
///
/// With mouse simulation on (the default, as on phones) the first finger also drives
/// pointer button 0, the pointer position and the "Mouse X"/"Mouse Y" axes.
class Input {
 public:
  Input() = delete;

  static constexpr int kMouseButtons = 3;
  /// "Mouse X"/"Mouse Y" units per pixel of pointer movement.
  static constexpr float kMouseAxisPerPixel = 0.1f;

  // --- reading -------------------------------------------------------------
  /// Held this frame (button 0 left, 1 right, 2 middle); false for other numbers.
  static bool GetMouseButton(int button);
  /// Pressed during this frame.
  static bool GetMouseButtonDown(int button);
  /// Released during this frame.
  static bool GetMouseButtonUp(int button);
  /// Pointer position in pixels from the bottom-left corner.
  static Vec2 mousePosition();
  /// "Mouse X", "Mouse Y" (movement this frame), "Mouse ScrollWheel" (scroll this frame), an
  /// axis of the bindings ("Horizontal", "Vertical": its keys plus any fed value, -1..1), or an
  /// axis fed by SetAxis. An unknown name is an error in the log and reads 0.
  static float GetAxis(std::string_view name);
  /// The keys' share of a bound axis alone (-1, 0 or 1): what is pressed rather than steered.
  static float GetAxisKeys(std::string_view name);
  /// The fed (stick) share of an axis alone.
  static float GetAxisFed(std::string_view name);
  /// A named button or menu action of the bindings ("Handbrake", "submit") is held, went down
  /// or went up this frame through any of its keys. An unknown name is an error in the log.
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  /// The bindings in use: the defaults until SetBindings.
  static const InputBindings& bindings();
  static void SetBindings(InputBindings bindings);
  /// Changes whenever the bindings do, so that what shows them can tell.
  static unsigned bindingsGeneration();
  /// Where the player's copy of the key bindings is written; empty (the default): nowhere.
  static void SetUserBindingsFile(std::filesystem::path file);
  /// Gives a binding new keyboard keys (InputBindings::RebindKeys) and writes the player's copy
  /// when there is a place for it; false, changing nothing, for an unknown name or a bad key.
  static bool RebindKeys(std::string_view name, const std::vector<Key>& keys);
  /// Puts changed bindings in use and writes the player's copy when there is a place for it;
  /// false, changing nothing, when the copy cannot be written.
  static bool ChangeBindings(InputBindings changed);
  /// The bindings a reset goes back to (the shipped file): the engine's defaults until set.
  static void SetDefaultBindings(InputBindings bindings);
  static const InputBindings& defaultBindings();
  /// Back to the default bindings; the player's copy is removed. False when it cannot be.
  static bool ResetBindings();
  /// While on, the keys are being listened to for a new binding: the front end lets them drive
  /// no control, focus move or menu action.
  static void SetKeyCapture(bool on);
  static bool keyCapture();
  static int touchCount();
  /// Touch `index` of this frame; out of range is an error in the log and reads a default touch.
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  /// By name ("space", "UpArrow"); an unknown name is an error in the log and reads false.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  /// Whether the pointer (or a finger) is over an interface element: the flag last set, or
  /// the interface layer's live answer when it has installed one.
  static bool IsPointerOverUIElement();
  static bool simulateMouseWithTouches();
  static void SetSimulateMouseWithTouches(bool on);

  // --- feeding -------------------------------------------------------------
  /// Starts a frame; frameSeconds paces scripted gestures.
  static void BeginFrame(double frameSeconds = 1.0 / 60);
  static void SetMouseButton(int button, bool pressed);
  /// Moves the pointer; the movement adds to "Mouse X"/"Mouse Y" for this frame.
  static void SetMousePosition(Vec2 position);
  /// Adds scroll-wheel movement for this frame.
  static void AddScroll(float delta);
  /// Feeds an axis value (a gamepad stick), kept until fed again; for the mouse axes it adds to
  /// the pointer movement of each frame.
  static void SetAxis(std::string_view name, float value);
  static void SetKey(Key key, bool pressed);
  static void SetPointerOverUIElement(bool over);
  /// Installs the interface layer's live answer (null removes it).
  static void SetPointerOverUIQuery(std::function<bool()> query);
  static void TouchBegin(int fingerId, Vec2 position);
  static void TouchMove(int fingerId, Vec2 position);
  static void TouchEnd(int fingerId, Vec2 position);
  static void TouchCancel(int fingerId);

  // --- scripted gestures (scenarios) ---------------------------------------
  /// A one-finger tap at pixel (x, y): Began this frame, Ended the next.
  static void InjectTap(float x, float y);
  /// A one-finger drag from `from` to `to` over `seconds` of frame time: Began now, Moved
  /// each frame along the line, Ended the frame after it reaches `to`.
  static void InjectDrag(Vec2 from, Vec2 to, double seconds);
  /// True while an injected drag has not ended.
  static bool gestureActive();

  /// Nothing held, no touches, no axes; mouse simulation on.
  static void Reset();
};

}  // namespace torvane::engine
