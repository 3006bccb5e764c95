#include "frontend/input_mapper.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/app/screen.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace torvane::frontend {

using engine::Input;
using engine::Key;

namespace {

constexpr float kStickDeadZone = 0.18f;
constexpr float kTriggerDeadZone = 0.06f;
constexpr int kMouseFinger = 0;

float Axis(SDL_GameController* c, SDL_GameControllerAxis a, float deadZone) {
  const float v = static_cast<float>(SDL_GameControllerGetAxis(c, a)) / 32767.0f;
  if (std::abs(v) < deadZone) return 0;
  return std::clamp((v - std::copysign(deadZone, v)) / (1 - deadZone), -1.0f, 1.0f);
}

bool Held(SDL_GameController* c, SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; }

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
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    engine::Log::Warningf("input: controller {} cannot be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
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
      Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERSENSORUPDATE:
      if (e.csensor.sensor == SDL_SENSOR_ACCEL) {
        // Gravity along the controller's x against its y: the roll of a pad held like a wheel.
        const float roll = std::atan2(e.csensor.data[0], e.csensor.data[1]);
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

float InputMapper::tilt() const {
  if (haveAccel_ && std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.accel; })) return accelTilt_;
  const float w = static_cast<float>(std::max(1, engine::Screen::width()));
  return std::clamp(pointer_.x / w * 2 - 1, -1.0f, 1.0f);
}

void InputMapper::Update() {
  pad_.fill(false);
  hotkeyRan_.fill(false);
  float steer = 0, vertical = 0;
  const std::uint32_t padBefore = padButtons_;
  padButtons_ = 0;
  for (const Pad& p : pads_) {
    SDL_GameController* c = p.controller;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < 32; ++b)
      if (Held(c, static_cast<SDL_GameControllerButton>(b))) padButtons_ |= 1u << b;
    steer += Axis(c, SDL_CONTROLLER_AXIS_LEFTX, kStickDeadZone);
    if (Held(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) steer -= 1;
    if (Held(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) steer += 1;
    float gas = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kTriggerDeadZone);
    float brake = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kTriggerDeadZone);
    if (Held(c, SDL_CONTROLLER_BUTTON_A) || Held(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) gas = 1;
    if (Held(c, SDL_CONTROLLER_BUTTON_B) || Held(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) brake = 1;
    vertical += gas - brake;
    auto set = [&](Key k, bool on) { pad_[static_cast<std::size_t>(k)] = pad_[static_cast<std::size_t>(k)] || on; };
    set(Key::Space, Held(c, SDL_CONTROLLER_BUTTON_X));
    set(Key::LeftShift, Held(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
    set(Key::H, Held(c, SDL_CONTROLLER_BUTTON_Y));
    set(Key::P, Held(c, SDL_CONTROLLER_BUTTON_START));
    set(Key::R, Held(c, SDL_CONTROLLER_BUTTON_BACK));
  }
  padWentDown_ = padButtons_ & ~padBefore;
  if (padWentDown_ || std::abs(steer) > 0.5f || std::abs(vertical) > 0.5f) touchControlsHidden_ = true;
  if (!pads_.empty() || hadPadAxes_) {
    Input::SetAxis("Horizontal", std::clamp(steer, -1.0f, 1.0f));
    Input::SetAxis("Vertical", std::clamp(vertical, -1.0f, 1.0f));
    hadPadAxes_ = !pads_.empty();
  }
  for (std::size_t i = 0; i < kKeys; ++i) {
    const bool on = keyboard_[i] || pad_[i];
    wentDown_[i] = (on || tapped_[i]) && !effective_[i];
    tapped_[i] = false;
    if (on == effective_[i]) continue;
    effective_[i] = on;
    Input::SetKey(static_cast<Key>(i), on);
    RunHotkeys(static_cast<Key>(i), on);
  }
}

void InputMapper::RunHotkeys(Key key, bool down) {
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return;
  for (const Hotkey& h : hotkeys_) {
    if (h.key != key || (!down && !h.hold)) continue;
    for (const std::string& path : h.paths) {
      engine::Component* target = nullptr;
      world->ForEachObject([&](engine::GameObject& o) {
        if (!o.activeInHierarchy() || !EndsWith(o.Path(), path)) return true;
        if (auto* b = o.GetComponent<engine::Button>(); b && b->enabled() && b->interactable) target = b;
        if (auto* t = o.GetComponent<engine::Toggle>(); t && t->enabled() && t->interactable) {
          // Letting go of a held toggle only turns it back off.
          if (down || t->isOn()) target = t;
        }
        return target == nullptr;
      });
      if (auto* b = dynamic_cast<engine::Button*>(target)) {
        hotkeyRan_[static_cast<std::size_t>(key)] = b->Press();
        break;
      }
      if (auto* t = dynamic_cast<engine::Toggle*>(target)) {
        hotkeyRan_[static_cast<std::size_t>(key)] = t->Press();
        break;
      }
    }
  }
}

}  // namespace torvane::frontend
