#ifdef __EMSCRIPTEN__
#include "web/browser_page.h"

#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <map>

#include "engine/app/screen.h"
#include "engine/input/input.h"

namespace torvane::web {
namespace {

using engine::Input;
using engine::Screen;
using engine::Vec2;

std::function<void()>& HiddenHook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void()>& ShownHook() {
  static std::function<void()> hook;
  return hook;
}

/// SDL's finger ids are large and never reused; the engine's stay small, and 0 is the mouse's.
std::map<SDL_FingerID, int>& Fingers() {
  static std::map<SDL_FingerID, int> fingers;
  return fingers;
}

int FingerFor(SDL_FingerID id, bool create) {
  auto& fingers = Fingers();
  if (auto it = fingers.find(id); it != fingers.end()) return it->second;
  if (!create) return -1;
  int next = 1;
  for (bool taken = true; taken; ++next) {
    taken = false;
    for (const auto& [sdl, ours] : fingers) taken = taken || ours == next;
    if (!taken) break;
  }
  fingers[id] = next;
  return next;
}

/// SDL gives fingers in 0..1 of the canvas from its top-left; the engine counts interface units
/// from the bottom-left.
Vec2 ToScreen(float x, float y) {
  return Vec2(x * static_cast<float>(Screen::width()), (1.0f - y) * static_cast<float>(Screen::height()));
}

// Runs as SDL queues each event (between frames, from the page's own event handlers); the
// engine keeps input fed between frames for the next one.
int SDLCALL WatchFingers(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_FINGERDOWN:
      Input::TouchBegin(FingerFor(e->tfinger.fingerId, true), ToScreen(e->tfinger.x, e->tfinger.y));
      break;
    case SDL_FINGERMOTION:
      if (int f = FingerFor(e->tfinger.fingerId, false); f > 0) Input::TouchMove(f, ToScreen(e->tfinger.x, e->tfinger.y));
      break;
    case SDL_FINGERUP:
      if (int f = FingerFor(e->tfinger.fingerId, false); f > 0) {
        Input::TouchEnd(f, ToScreen(e->tfinger.x, e->tfinger.y));
        Fingers().erase(e->tfinger.fingerId);
      }
      break;
    default: break;
  }
  return 1;
}

}  // namespace

void BrowserPage::InstallTouchInput() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_AddEventWatch(&WatchFingers, nullptr);
}

int BrowserPage::viewportWidth() { return EM_ASM_INT({ return Math.max(320, Math.round(window.innerWidth)); }); }
int BrowserPage::viewportHeight() { return EM_ASM_INT({ return Math.max(180, Math.round(window.innerHeight)); }); }

std::string BrowserPage::platformName() {
  const int kind = EM_ASM_INT({
    var p = (Module.torvanePlatform || 'editor');
    return p === 'android' ? 1 : p === 'ios' ? 2 : 0;
  });
  return kind == 1 ? "android" : kind == 2 ? "ios" : "editor";
}

bool BrowserPage::DeviceTilt(float& tilt) {
  const double t = EM_ASM_DOUBLE({ return (typeof Module.torvaneTilt === 'number') ? Module.torvaneTilt : NaN; });
  if (!std::isfinite(t)) return false;
  tilt = static_cast<float>(std::clamp(t, -1.0, 1.0));
  return true;
}

void BrowserPage::Persist() {
  EM_ASM({ if (Module.torvanePersist) Module.torvanePersist(); });
}

void BrowserPage::OnVisibility(std::function<void()> hidden, std::function<void()> shown) {
  HiddenHook() = std::move(hidden);
  ShownHook() = std::move(shown);
}

void BrowserPage::FirstFrameDrawn() {
  EM_ASM({ if (Module.torvaneFirstFrame) Module.torvaneFirstFrame(); });
}

}  // namespace torvane::web

// Called by the page (shell.js).
extern "C" {
EMSCRIPTEN_KEEPALIVE void torvane_page_hidden() {
  if (auto& hook = torvane::web::HiddenHook()) hook();
}
EMSCRIPTEN_KEEPALIVE void torvane_page_shown() {
  if (auto& hook = torvane::web::ShownHook()) hook();
}
}
#endif  // __EMSCRIPTEN__
