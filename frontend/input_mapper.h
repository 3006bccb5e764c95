#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"
#include "engine/scene/object.h"

union SDL_Event;
struct _SDL_GameController;

namespace torvane::frontend {

/// A key that presses an on-screen control: the first of `paths` (object paths, matched at
/// their end) that is shown and can be pressed. With `hold`, letting go presses it again
/// (a toggle held while the key is).
struct Hotkey {
  engine::Key key;
  std::vector<std::string> paths;
  bool hold = false;
};

/// Turns SDL's keyboard, mouse and game-controller events into the engine's input state, the
/// same record the on-screen controls feed: arrows/WASD give the "Horizontal" and "Vertical"
/// axes, space the handbrake, shift the nitrous; the mouse's left button is a finger (so clicks
/// are taps), its other buttons and wheel are the pointer's. Game controllers drive the same
/// keys and axes: left stick and d-pad steer, right trigger or A accelerates, left trigger or B
/// brakes, X handbrake, right shoulder nitrous, Y horn, Start pause, Back respawn.
class InputMapper {
 public:
  InputMapper() = default;
  ~InputMapper();
  InputMapper(const InputMapper&) = delete;
  InputMapper& operator=(const InputMapper&) = delete;

  /// Loads the user's controller mappings (SDL's format), when the file exists.
  void LoadMappings(const std::filesystem::path& file);
  /// Window units to interface units: x and y are multiplied by `scale`; y is flipped in a
  /// window `windowHeight` units tall.
  void SetViewport(float scale, float windowHeight) {
    scale_ = scale;
    windowHeight_ = windowHeight;
  }
  void SetHotkeys(std::vector<Hotkey> hotkeys) { hotkeys_ = std::move(hotkeys); }
  /// Pointer presses at interface points where `hit` answers true go to the overlay instead of the game.
  void SetOverlayHitTest(std::function<bool(engine::Vec2)> hit) { overlayHit_ = std::move(hit); }

  /// Feeds one event; true when it was input.
  bool Handle(const SDL_Event& e);
  /// Once per frame before the world's frame: controller axes and the keys both sources hold,
  /// then the hotkeys of keys that went down or up.
  void Update();

  /// The interface point of the pointer.
  engine::Vec2 pointer() const { return pointer_; }
  bool pointerHeld() const { return fingerDown_; }
  /// A click the overlay should see this frame (interface units), consumed on reading.
  std::optional<engine::Vec2> TakeOverlayClick();
  /// -1 (left) .. 1 (right): a controller's accelerometer roll when one has it, else the
  /// pointer's horizontal position across the window.
  float tilt() const;
  /// Keys that went down this frame from either source (F11, F12 are read by the loop here).
  bool WentDown(engine::Key k) const { return wentDown_[static_cast<std::size_t>(k)]; }
  std::size_t controllerCount() const { return pads_.size(); }
  /// Whether a hotkey of this key pressed a control this frame.
  bool HotkeyRan(engine::Key k) const { return hotkeyRan_[static_cast<std::size_t>(k)]; }
  /// Whether a game controller's button (SDL_GameControllerButton) went down this frame.
  bool PadWentDown(int button) const { return button >= 0 && button < 32 && (padWentDown_ >> button & 1u) != 0; }
  /// Keys or a pad were used since the last touch (pointer press): the on-screen pads can go.
  bool touchControlsHidden() const { return touchControlsHidden_; }

  /// The engine key of an SDL scancode, if the game names it.
  static std::optional<engine::Key> KeyOf(int scancode);

 private:
  struct Pad {
    _SDL_GameController* controller;
    int instance;
    bool accel;
  };
  void Open(int deviceIndex);
  void Close(int instanceId);
  void RunHotkeys(engine::Key key, bool down);
  engine::Vec2 ToUi(float x, float y) const { return {x * scale_, (windowHeight_ - y) * scale_}; }

  static constexpr std::size_t kKeys = static_cast<std::size_t>(engine::Key::Count);
  std::array<bool, kKeys> keyboard_{}, pad_{}, effective_{}, wentDown_{}, hotkeyRan_{}, tapped_{};
  std::uint32_t padButtons_ = 0, padWentDown_ = 0;
  bool touchControlsHidden_ = false;
  std::vector<Pad> pads_;
  std::vector<Hotkey> hotkeys_;
  float scale_ = 1, windowHeight_ = 720;
  engine::Vec2 pointer_{0, 0};
  bool fingerDown_ = false;
  std::function<bool(engine::Vec2)> overlayHit_;
  std::optional<engine::Vec2> overlayClick_;
  float accelTilt_ = 0;
  bool haveAccel_ = false;
  bool hadPadAxes_ = false;
};

}  // namespace torvane::frontend
