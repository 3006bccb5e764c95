#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key.h"
#include "engine/scene/object.h"

namespace torvane::engine {
class GameObject;
}

union SDL_Event;
struct _SDL_GameController;

namespace torvane::frontend {

/// Named conditions a control binding's `when` may ask for; the game provides them.
using BindingConditions = std::map<std::string, std::function<bool()>, std::less<>>;

/// Turns SDL's keyboard, mouse and game-controller events into the engine's input state, the
/// same record the on-screen controls feed. What each key, controller button and stick drives is
/// the engine's input bindings (Input::bindings): controller buttons become the Pad keys, the
/// triggers count as held past half-way, and each bound stick feeds its axis directly. The
/// bindings' controls work on-screen controls as a finger would. The mouse's left button is a
/// finger (so clicks are taps); its other buttons and wheel are the pointer's.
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
  /// The conditions the bindings' controls may name; a control naming another is reported once
  /// and never acts.
  void SetConditions(BindingConditions conditions) { conditions_ = std::move(conditions); }
  /// Pointer presses at interface points where `hit` answers true go to the overlay instead of the game.
  void SetOverlayHitTest(std::function<bool(engine::Vec2)> hit) { overlayHit_ = std::move(hit); }

  /// Feeds one event; true when it was input.
  bool Handle(const SDL_Event& e);
  /// Once per frame before the world's frame: controller axes and the keys both sources hold,
  /// then the bound controls of keys that went down or up.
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
  /// Whether a control of the bindings pressed something this frame for this key.
  bool ControlRan(engine::Key k) const { return controlRan_[static_cast<std::size_t>(k)]; }
  /// Keys or a pad were used since the last touch (pointer press): the on-screen pads can go.
  bool touchControlsHidden() const { return touchControlsHidden_; }

  /// The engine key of an SDL scancode, if the game names it.
  static std::optional<engine::Key> KeyOf(int scancode);
  /// Whether the object is one of the bindings' touch pads (its path and an enabled component of
  /// the pad's class): what goes from the screen while keys or a pad are used.
  static bool IsTouchPad(const engine::GameObject& object);

 private:
  struct Pad {
    _SDL_GameController* controller;
    int instance;
    bool accel;
  };
  void Open(int deviceIndex);
  void Close(int instanceId);
  void RunControls();
  engine::Vec2 ToUi(float x, float y) const { return {x * scale_, (windowHeight_ - y) * scale_}; }

  static constexpr std::size_t kKeys = static_cast<std::size_t>(engine::Key::Count);
  std::array<bool, kKeys> keyboard_{}, pad_{}, effective_{}, wentDown_{}, controlRan_{}, tapped_{};
  bool touchControlsHidden_ = false;
  std::vector<Pad> pads_;
  BindingConditions conditions_;
  /// Per control: whether its keys were held, and the control a hold pressed.
  struct ControlState {
    bool held = false;
    bool waiting = false;  // a tap whose key is held, not yet made
    engine::Ref<engine::GameObject> pressed;
    std::string release, releaseArgument;
  };
  std::map<std::string, ControlState, std::less<>> controlStates_;
  std::set<std::string, std::less<>> reportedConditions_;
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
