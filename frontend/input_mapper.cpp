/*
 * Merges keyboard, mouse and controller input into the engine's input state. Handle takes SDL
 * events as they come: key states are only noted, while pointer movement and clicks go to Input at
 * once or are kept for the overlay. Update belongs after a frame's events: it polls the open pads,
 * joins them with the noted keys into effective_, passes changes on to Input and ends in
 * RunControls, which presses and releases on-screen controls. effective_ holds the previous
 * frame's result until Update replaces it, and key edges are worked out against it.
 */
#include "frontend/input_mapper.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/registry/type_info.h"
#include "engine/registry/value.h"
#include "engine/ui/persistent_calls.h"

namespace torvane::frontend {

using engine::Input;
using engine::Key;

namespace {

constexpr float kStickDeadZone = 0.18f;
constexpr float kTriggerDeadZone = 0.06f;
constexpr int kMouseFinger = 0;

// Subtracting the dead zone before scaling makes the output start from 0 at its edge instead of
// jumping. With a dead zone of 0.18, a raw 0.59 gives (0.59 - 0.18) / 0.82 = 0.5. SDL's lowest
// reading, -32768, falls just below -1 when divided by 32767, which the clamp corrects.
float Axis(SDL_GameController* c, SDL_GameControllerAxis a, float deadZone) {
  const float v = static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
  if (std::abs(v) < deadZone) return 0;
  return std::clamp((v - std::copysign(deadZone, v)) / (1 - deadZone), -1.0f, 1.0f);
}

bool Held(SDL_GameController* c, SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; }

// The size test comes first because the start offset is unsigned and would wrap for a tail longer
// than the text. An empty tail matches every string.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

InputMapper::~InputMapper() {
  for (const Pad& p : pads_) SDL_GameControllerClose(p.controller);
}

void InputMapper::LoadMappings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;
  const int n = SDL_GameControllerAddMappingsFromFile(file.c_str());
  if (n < 0) engine::Log::Warningf("input: the controller mappings in {} cannot be read: {}", file.string(), SDL_GetError());
  else engine::Log::Infof("input: {} controller mappings from {}", n, file.string());
}

std::optional<Key> InputMapper::KeyOf(int scancode) {
  const auto sc = static_cast<SDL_Scancode>(scancode);
  // These ranges need Key to list its letters, digits 1 to 9 and function keys consecutively in
  // SDL's order: SDL_SCANCODE_C lies 2 past A and becomes Key::A + 2. Scancodes name key
  // positions, so the letters a layout prints there do not matter.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Alpha1) + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    default: return std::nullopt;
  }
}

void InputMapper::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // The device index is used only for opening; afterwards the pad is known by its instance id,
  // which stays the same while it is connected.
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    engine::Log::Warningf("input: controller {} cannot be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // For a pad that is already open SDL returns the same handle and counts the open, so closing
  // here gives back the extra one and leaves the handle in pads_ usable.
  if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.instance == id; })) {
    SDL_GameControllerClose(c);
    return;
  }
  const bool accel = SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL) &&
                     SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE) == 0;
  pads_.push_back({c, id, accel});
  const char* name = SDL_GameControllerName(c);
  engine::Log::Infof("input: controller connected: {}{}", name ? name : "unnamed", accel ? " (with tilt)" : "");
}

void InputMapper::Close(int instanceId) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it)
    if (it->instance == instanceId) {
      SDL_GameControllerClose(it->controller);
      pads_.erase(it);
      engine::Log::Info("input: controller disconnected");
      return;
    }
}

bool InputMapper::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (auto k = KeyOf(e.key.keysym.scancode)) {
        keyboard_[static_cast<std::size_t>(*k)] = e.type == SDL_KEYDOWN;
        // A tap shorter than a frame still counts as going down once.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) tapped_[static_cast<std::size_t>(*k)] = true;
      }
      if (e.type == SDL_KEYDOWN) touchControlsHidden_ = true;
      return true;
    case SDL_MOUSEMOTION: {
      // SDL also makes up mouse events from touches. They are reported as handled but move
      // nothing.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      pointer_ = ToUi(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (fingerDown_) Input::TouchMove(kMouseFinger, pointer_);
      else Input::SetMousePosition(pointer_);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      pointer_ = ToUi(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) {
        // A press taken by the overlay leaves fingerDown_ false, so its release matches neither
        // branch below and the game sees no half of the click. A release is never tested against
        // the overlay: a drag that ends over it still ends its touch.
        if (down && overlayHit_ && overlayHit_(pointer_)) {
          overlayClick_ = pointer_;
        } else if (down && !fingerDown_) {
          fingerDown_ = true;
          touchControlsHidden_ = false;
          Input::TouchBegin(kMouseFinger, pointer_);
        } else if (!down && fingerDown_) {
          fingerDown_ = false;
          Input::TouchEnd(kMouseFinger, pointer_);
        }
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        Input::SetMouseButton(1, down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        Input::SetMouseButton(2, down);
      }
      return true;
    }
    case SDL_MOUSEWHEEL:
      Input::AddScroll(static_cast<float>(e.wheel.y) * 0.1f);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device `which` is a device index, for a removed one an instance id, hence the
      // different arguments of Open and Close.
      Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERSENSORUPDATE:
      if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
        // Gravity along the controller's x against its y: the roll of a pad held like a wheel.
        const float roll = std::atan2(e.csensor.data[0], e.csensor.data[1]);
        // A roll of 0.7 radians, about 40 degrees, is full deflection: a roll of -0.35 gives 0.5.
        // The value is shared by the pads, so the latest reading counts.
        accelTilt_ = std::clamp(-roll / 0.7f, -1.0f, 1.0f);
        haveAccel_ = true;
      }
      return true;
    default:
      return false;
  }
}

std::optional<engine::Vec2> InputMapper::TakeOverlayClick() {
  auto c = overlayClick_;
  overlayClick_.reset();
  return c;
}

// haveAccel_ stays set once a reading has come, so the pads are asked too: after the last one with
// tilt is gone the pointer takes over. With a width of 1280, a pointer x of 960 gives 960 / 1280 *
// 2 - 1 = 0.5. The lower bound of 1 avoids dividing by zero.
float InputMapper::tilt() const {
  if (haveAccel_ && std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.accel; })) return accelTilt_;
  const float w = static_cast<float>(std::max(1, engine::Screen::width()));
  return std::clamp(pointer_.x / w * 2 - 1, -1.0f, 1.0f);
}

void InputMapper::Update() {
  // Pad buttons are polled, so they start each frame as released; keyboard_ is not cleared because
  // it lives on events.
  pad_.fill(false);
  controlRan_.fill(false);
  const auto& bindings = Input::bindings();
  // The names are those a binding's `stick` may use. Contributions of several pads add up and are
  // clamped only when an axis is set.
  std::map<std::string_view, float> sticks;
  for (const Pad& p : pads_) {
    SDL_GameController* c = p.controller;
    sticks["LeftX"] += Axis(c, SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone);
    sticks["LeftY"] -= Axis(c, SDL_CONTROLLER_AXIS_LEFTY, kStickDeadZone);  // up is positive, as on the keys
    sticks["RightX"] += Axis(c, SDL_CONTROLLER_AXIS_RIGHTX, kStickDeadZone);
    sticks["RightY"] -= Axis(c, SDL_CONTROLLER_AXIS_RIGHTY, kStickDeadZone);
    const float gas = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerDeadZone);
    const float brake = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerDeadZone);
    sticks["Triggers"] += gas - brake;
    // An idle second pad must not release what the first one holds, hence the or.
    auto set = [&](Key k, bool on) { pad_[static_cast<std::size_t>(k)] = pad_[static_cast<std::size_t>(k)] || on; };
    static constexpr std::pair<SDL_GameControllerButton, Key> kButtons[] = {
        {SDL_CONTROLLER_BUTTON_A, Key::PadA},
        {SDL_CONTROLLER_BUTTON_B, Key::PadB},
        {SDL_CONTROLLER_BUTTON_X, Key::PadX},
        {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
        {SDL_CONTROLLER_BUTTON_BACK, Key::PadBack},
        {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadDpadRight},
    };
    for (const auto& [button, key] : kButtons) set(key, Held(c, button));
    set(Key::PadLeftTrigger, brake > 0.5f);
    set(Key::PadRightTrigger, gas > 0.5f);
  }
  // Keys or a pad in use: the on-screen pads can go until the next touch.
  for (const auto& [stick, value] : sticks)
    if (std::abs(value) > 0.5f) touchControlsHidden_ = true;
  // effective_ is still last frame's here, so only a fresh press counts and a button merely kept
  // down does not hide the controls again after a touch. The loop that updates effective_ has to
  // come later.
  for (std::size_t i = 0; i < kKeys; ++i)
    if (pad_[i] && !effective_[i]) touchControlsHidden_ = true;
  // After the last pad goes, this runs one more time with no sticks, which sets the bound axes to
  // 0 instead of leaving them deflected. From then on the axes are left alone until a pad returns.
  if (!pads_.empty() || hadPadAxes_) {
    for (const auto& [name, axis] : bindings.axes)
      if (!axis.stick.empty()) Input::SetAxis(name, std::clamp(sticks[axis.stick], -1.0f, 1.0f));
    hadPadAxes_ = !pads_.empty();
  }
  for (std::size_t i = 0; i < kKeys; ++i) {
    // A key let go within the frame it went down in is held for that one frame, so that the
    // world sees it go down (and up the frame after), however slow the frames are.
    const bool on = keyboard_[i] || pad_[i] || (tapped_[i] && !effective_[i]);
    // Edges are taken from the merged state: a key passed from keyboard to pad without a gap goes
    // neither down nor up.
    wentDown_[i] = on && !effective_[i];
    tapped_[i] = false;
    if (on == effective_[i]) continue;
    effective_[i] = on;
    Input::SetKey(static_cast<Key>(i), on);
  }
  RunControls();
}

namespace {

/// The first target of the control that is shown and can be pressed, and the component its
/// press operation acts on.
engine::Component* FindTarget(engine::World& world, const engine::InputBindings::Target& target, engine::GameObject*& object) {
  // The press operation starts with the name of its component type, up to the dot. Without a dot
  // the whole text is taken, since substr accepts npos as a length.
  const auto dot = target.press.find('.');
  const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(std::string_view(target.press).substr(0, dot));
  if (!type) return nullptr;
  engine::Component* found = nullptr;
  world.ForEachObject([&](engine::GameObject& o) {
    if (!o.activeInHierarchy() || !EndsWith(o.Path(), target.object)) return true;
    for (const auto& c : o.components()) {
      if (!c->type() || !c->type()->IsA(*type) || !c->enabled()) continue;
      // A control that says it cannot be pressed is passed over, as a finger's press would be.
      if (const engine::FieldInfo* f = c->type()->FindField("interactable"); f && f->get) {
        const engine::Value v = f->get(*c);
        if (v.is<bool>() && !v.as<bool>()) continue;
      }
      found = c.get();
      object = &o;
      return false;
    }
    return true;
  });
  return found;
}

void Call(engine::GameObject& object, engine::Component& owner, const std::string& op, const std::string& argument,
          std::string_view control) {
  const std::vector<engine::Ref<engine::GameObject>> targets = {engine::Ref<engine::GameObject>(&object)};
  const std::vector<std::string> methods = {op}, arguments = {argument};
  engine::PersistentCalls(targets, methods, arguments).Invoke(owner, control);
}

}  // namespace

bool InputMapper::IsTouchPad(const engine::GameObject& o) {
  for (const engine::InputBindings::TouchPad& pad : Input::bindings().touchPads) {
    // The name first: the path is built only for the few objects named like a pad.
    const std::string_view object = pad.object;
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole text is the leaf;
    // "Pads/Left" gives "Left".
    const std::string_view leaf = object.substr(object.rfind('/') + 1);
    if (o.name() != leaf || !EndsWith(o.Path(), pad.object)) continue;
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(pad.type);
    for (const auto& c : o.components())
      if (type && c->enabled() && c->type() && c->type()->IsA(*type)) return true;
  }
  return false;
}

// Each control is a small state machine kept by name in controlStates_. A press edge starts it, a
// tap may wait over several frames, and a release edge ends it. The held state is updated before
// the early exits, so a change that passes during key capture or without a world is not taken for
// a new edge later.
void InputMapper::RunControls() {
  engine::World* world = engine::World::CurrentOrNull();
  for (const engine::InputBindings::Control& control : Input::bindings().controls) {
    bool held = false;
    // One held key is enough, so changing from one of the control's keys to another without a gap
    // makes no edge.
    for (Key k : control.keys) held = held || effective_[static_cast<std::size_t>(k)];
    ControlState& state = controlStates_[control.name];
    const bool wentDown = held && !state.held;
    const bool wentUp = !held && state.held;
    state.held = held;
    // A tap waits while its key is held for its condition and its control: Up held through a
    // countdown drives off the moment the car can be handed over.
    if (wentDown) state.waiting = control.mode == engine::InputBindings::Mode::Tap;
    // A key pressed to be bound works nothing; what a key held before still lets go.
    if (Input::keyCapture() && !wentUp) {
      state.waiting = false;
      continue;
    }
    if (!world || (!wentDown && !wentUp && !state.waiting)) continue;
    const std::string event = "key binding " + control.name;
    if (wentUp) {
      state.waiting = false;
      // The release goes to the control the key pressed, wherever it is now.
      engine::GameObject* pressed = state.pressed.get();
      // Forgotten before the call, so that one press gets at most one release.
      state.pressed = nullptr;
      // The `when` condition is not asked for a release: one that turned false during the hold
      // must not leave the control pressed.
      if (control.mode == engine::InputBindings::Mode::Hold && pressed && !state.release.empty()) {
        const auto dot = state.release.find('.');
        const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(std::string_view(state.release).substr(0, dot));
        if (engine::Component* c = type ? pressed->GetComponent(*type) : nullptr)
          Call(*pressed, *c, state.release, state.releaseArgument, event);
      }
      continue;
    }
    if (!control.when.empty()) {
      const auto it = conditions_.find(control.when);
      if (it == conditions_.end()) {
        if (reportedConditions_.insert(control.when).second)
          engine::Log::Errorf("input bindings: control {}: there is no condition named {}; the control never acts", control.name,
                              control.when);
        continue;
      }
      // A tap keeps waiting and asks again next frame. A hold has used up its edge, so a condition
      // that is false at that moment drops the press until the key is pressed anew.
      if (!it->second()) continue;
    }
    // A tap can still be waiting after its key came up while there was no world; it must not act
    // then.
    if (!held) continue;
    for (const engine::InputBindings::Target& target : control.targets) {
      engine::GameObject* object = nullptr;
      engine::Component* component = FindTarget(*world, target, object);
      if (!component) continue;
      // Taken before the press, which may destroy the object; the reference is asked again before
      // the release.
      const engine::Ref<engine::GameObject> ref(object);
      Call(*object, *component, target.press, target.pressArgument, event);
      for (Key k : control.keys)
        if (effective_[static_cast<std::size_t>(k)]) controlRan_[static_cast<std::size_t>(k)] = true;
      if (control.mode == engine::InputBindings::Mode::Tap && !target.release.empty()) {
        if (engine::GameObject* o = ref.get())
          if (engine::Component* c = o->GetComponent(*component->type())) Call(*o, *c, target.release, target.releaseArgument, event);
      } else if (control.mode == engine::InputBindings::Mode::Hold) {
        // The release is stored with its object, because by the time the key comes up the search
        // could find another target.
        state.pressed = ref;
        state.release = target.release;
        state.releaseArgument = target.releaseArgument;
      }
      // Reached only when a target was pressed: with none found, a tap tries again next frame.
      state.waiting = false;
      break;
    }
  }
}

}  // namespace torvane::frontend
