/*
 * Opens the window and the devices around it, then runs the game one frame at a time. Step calls
 * Frame with the duration of the previous frame, and the pacer then waits and measures the next
 * one. Frame drains SDL's events, updates screen size and input, applies stored settings, moves
 * the focus, runs the host's frame hook and finally draws through Render. Open has to succeed
 * before Start, because everything later works on the Parts it builds. A frame that returns false
 * ends the loop.
 */
#include "frontend/desktop_loop.h"

#include <SDL.h>
#include "frontend/gl.h"
#include <imgui.h>

#include <algorithm>
#include <tuple>
#include <cmath>

#include "engine/app/application.h"
#include "engine/app/screen.h"
#include "engine/app/system_info.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/app/desktop_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_navigation.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "frontend/advert_overlay.h"
#include "frontend/desktop_window.h"
#include "frontend/frame_pacer.h"
#include "frontend/scene_collector.h"
#include "frontend/scene_renderer.h"
#include "frontend/screenshot.h"
#include "frontend/sdl_audio_device.h"
#include "frontend/ui_renderer.h"

namespace torvane::frontend {

using namespace torvane::engine;

namespace {
constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;
constexpr double kNoticeSeconds = 12;

/// A message the player is told once, over whatever screen comes first, at the top centre.
void DrawNotice(ImDrawList* dl, const UiRenderer& ui, const std::string& text, float scale, int pixelWidth) {
  // Four pads leave room for the box's own padding and a margin outside it on a narrow window.
  const float px = 18 * scale, pad = 12 * scale, wrap = std::min(760 * scale, static_cast<float>(pixelWidth) - 4 * pad);
  ImFont* font = ui.FontFor(px, false);
  const ImVec2 size = font->CalcTextSizeA(px, 1e9f, wrap, text.c_str());
  // Centres the box, padding included: a text 400 wide at scale 1 in a 1280 window gives a left
  // edge of 440 - 12 = 428 and a right edge of 852, so 428 remain on both sides.
  const ImVec2 a((static_cast<float>(pixelWidth) - size.x) / 2 - pad, 16 * scale);
  const ImVec2 b(a.x + size.x + 2 * pad, a.y + size.y + 2 * pad);
  dl->AddRectFilled(a, b, IM_COL32(25, 25, 30, 235), 8 * scale);
  dl->AddRect(a, b, IM_COL32(255, 193, 7, 255), 8 * scale, 0, 2 * scale);
  dl->AddText(font, px, ImVec2(a.x + pad, a.y + pad), IM_COL32(255, 255, 255, 255), text.c_str(), nullptr, wrap);
}
}  // namespace

// Members are destroyed in reverse order, so the window, declared first, outlasts the renderers
// that draw into it. The -1 levels match no clamped setting, which makes the first comparison
// apply quality and volumes.
struct DesktopLoop::Parts {
  DesktopWindow window;
  std::unique_ptr<SdlAudioDevice> audio;
  std::unique_ptr<SceneRenderer> renderer;
  std::unique_ptr<UiRenderer> ui;
  std::unique_ptr<AdvertOverlay> adverts;
  SceneCollector collector;
  SceneView view;
  InputMapper input;
  FramePacer pacer;
  float scale = 1;
  int qualityLevel = -1;
  bool minimized = false;
  int windowSize = -1;
  int music = -1, effects = -1;
  bool noticeTaken = false;
  std::string notice;
  double noticeLeft = 0;
};

DesktopLoop::DesktopLoop(DesktopOptions options, DesktopHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {
  // PushClicks looks only at the next click, so the list must be in time order; the stable sort
  // keeps clicks of the same second in the order given.
  std::stable_sort(options_.clicks.begin(), options_.clicks.end(),
                   [](const DesktopOptions::Click& a, const DesktopOptions::Click& b) { return a.seconds < b.seconds; });
}

DesktopLoop::~DesktopLoop() {
  // The engine holds a plain pointer to the audio device, so it is cleared before the device goes.
  // SDL is shut down last, after the parts that use it.
  if (parts_ && parts_->audio) AudioDevice::SetCurrent(nullptr);
  parts_.reset();
  SDL_Quit();
}

// The smaller ratio wins, so the reference area always fits: 1920x1080 gives 1.5, while 1280x960
// gives min(1, 1.33) = 1. The floor of 0.1 keeps Frame's divisions by the scale away from zero.
float DesktopLoop::InterfaceScale(int pixelWidth, int pixelHeight) {
  const float s = std::min(static_cast<float>(pixelWidth) / kReferenceWidth, static_cast<float>(pixelHeight) / kReferenceHeight);
  return std::max(0.1f, s);
}

// The window comes before the renderer, whose shaders need its OpenGL. On failure the parts built
// so far stay in place for the destructor to release.
bool DesktopLoop::Open(std::string& error) {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  parts_ = std::make_unique<Parts>();
  namespace ds = desktop_settings;
  // The settings screen's window size and fullscreen, kept from the last run.
  const int stored = PlayerPrefs::GetInt(ds::kWindowSizeKey, -1);
  // A stored choice overrides the size in the options; -1 or an index outside the table leaves it
  // alone.
  int width = options_.width, height = options_.height;
  if (stored >= 0 && stored < static_cast<int>(ds::kWindowSizes.size()))
    std::tie(width, height) = ds::kWindowSizes[static_cast<std::size_t>(stored)];
  // Remembered even when out of range, so ApplySettings resizes only once the stored value
  // changes.
  parts_->windowSize = stored;
  const bool fullscreen = options_.fullscreen || PlayerPrefs::GetInt(ds::kFullscreenKey, 0) == 1;
  if (!parts_->window.Open("Torvane", width, height, fullscreen, options_.vsync, error)) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warningf("input: game controllers are not available: {}", SDL_GetError());
  parts_->input.LoadMappings(options_.controllerMappings);
  parts_->input.SetConditions(hooks_.conditions);
  parts_->audio = std::make_unique<SdlAudioDevice>();
  AudioDevice::SetCurrent(parts_->audio.get());
  parts_->renderer = std::make_unique<SceneRenderer>(options_.textureFolder);
  if (!parts_->renderer->ok()) {
    error = "the renderer's shaders do not build on this OpenGL";
    return false;
  }
  // Sprites sit beside the textures in the assets.
  parts_->ui = std::make_unique<UiRenderer>(options_.fontFolder, options_.textureFolder.parent_path() / "sprites");
  parts_->adverts = std::make_unique<AdvertOverlay>(hooks_.adverts);
  parts_->input.SetOverlayHitTest([this](Vec2 p) { return parts_->adverts->Captures(p); });
  // The collector keeps this plain pointer in its lookup; it is declared after the renderer in
  // Parts and so is destroyed first.
  SceneRenderer* renderer = parts_->renderer.get();
  parts_->collector.SetTextureLookup([renderer](const std::string& name) { return renderer->textures().Find(name); });
  // Finds the height of the ground below a point, or NAN when there is none within reach. Each hit
  // on the object itself restarts the ray 0.05 lower: an own collider hit at height 1.5 makes the
  // next ray start at 1.45. After three such hits it gives up.
  parts_->collector.SetGroundProbe([](Vec3 from, const GameObject& self) {
    RaycastHit hit;
    // Layer mask -1: everything; the body's own colliders are skipped by looking further down.
    for (int i = 0; i < 3; ++i) {
      if (!Physics::Raycast(from, Vec3(0, -1, 0), 60, -1, hit)) return NAN;
      const GameObject* o = hit.gameObject();
      bool own = false;
      // Climbs from the hit object to its root, so a collider on a child of the object counts as
      // its own.
      for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &self) own = true;
      if (!own) return hit.point.y;
      from = hit.point - Vec3(0, 0.05f, 0);
    }
    return NAN;
  });
  if (SDL_GetSystemRAM() > 0) SystemInfo::SetSystemMemorySize(SDL_GetSystemRAM());
  return true;
}

// Scripted clicks go through SDL's queue, so they take the player's own path through the input.
void DesktopLoop::PushClicks() {
  if (nextClick_ >= options_.clicks.size() || elapsed_ < options_.clicks[nextClick_].seconds) return;
  const auto& c = options_.clicks[nextClick_];
  SDL_Event e{};
  // One event is pushed per frame, the press first and the release on the next, so the input sees
  // a button held between frames. Two clicks due at the same second therefore take four frames.
  e.type = clickHeld_ ? SDL_MOUSEBUTTONUP : SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = clickHeld_ ? SDL_RELEASED : SDL_PRESSED;
  e.button.x = c.x;
  e.button.y = c.y;
  e.button.windowID = SDL_GetWindowID(parts_->window.sdl());
  SDL_PushEvent(&e);
  // The index moves on only after the release, so both halves use the same position.
  if (clickHeld_) ++nextClick_;
  clickHeld_ = !clickHeld_;
}

bool DesktopLoop::Frame(double seconds) {
  Parts& p = *parts_;
  // Pushed ahead of the polling loop, so a scripted event is handled in this same frame.
  PushClicks();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Application::NotifyFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Application::NotifyFocus(false);
          // A level left in the background pauses, as the pause button would.
          if (World::CurrentOrNull()) FocusNavigation::PressReachable(hooks_.pauseOnFocusLoss);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          p.minimized = true;
          Application::NotifyPause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // SDL also reports a restore when a maximized window returns to normal size; only a
          // return from minimized ends the pause.
          if (p.minimized) Application::NotifyPause(false);
          p.minimized = false;
          break;
        default: break;
      }
    }
    p.input.Handle(e);
  }
  // The queue is drained first, then a quit leaves before any game code or drawing runs.
  if (quit_) return false;

  const int pw = p.window.pixelWidth(), ph = p.window.pixelHeight();
  p.scale = InterfaceScale(pw, ph);
  // The game sees interface units, not pixels: 1920x1080 at scale 1.5 is 1280x720, and a wide
  // 1600x720 window at scale 1 stays 1600x720.
  Screen::SetSize(static_cast<int>(std::lround(pw / p.scale)), static_cast<int>(std::lround(ph / p.scale)));
  Screen::SetDpi(p.window.dpi());
  // Window points and pixels differ on high-density displays: a window 1280 points wide with 2560
  // pixels gives 2, which the scale of 2 then cancels.
  const float pointToPixel = p.window.width() > 0 ? static_cast<float>(pw) / static_cast<float>(p.window.width()) : 1;
  p.input.SetViewport(pointToPixel / p.scale, static_cast<float>(p.window.height()));
  p.input.Update();
  if (p.input.WentDown(Key::F11)) {
    p.window.ToggleFullscreen();
    // Stored at once, because ApplySettings reads this preference just below and would otherwise
    // switch the window back.
    PlayerPrefs::SetInt(desktop_settings::kFullscreenKey, p.window.fullscreen() ? 1 : 0);
  }
  ApplySettings();
  Navigate();
  if (auto click = p.input.TakeOverlayClick()) p.adverts->Click(*click);
  if (hooks_.tilt) hooks_.tilt(p.input.tilt());

  if (hooks_.frame) hooks_.frame(seconds);
  if (Application::quitRequested()) return false;
  // What a repair of the store brought back is said on the first screen, once.
  if (!p.noticeTaken && PlayerPrefs::Bound()) {
    // Set before asking, so the store is asked once even when it has nothing to tell.
    p.noticeTaken = true;
    if (auto notice = PlayerPrefs::TakeRepairNotice()) {
      p.notice = *notice;
      p.noticeLeft = kNoticeSeconds;
    }
  }
  p.noticeLeft -= seconds;
  p.adverts->Update(seconds);
  // Timed screenshots are taken inside Render, so they too wait until the window is back.
  if (!p.minimized) Render(seconds);
  // Render sets quit_ after a timed screenshot, hence the second look at it.
  return !quit_;
}

void DesktopLoop::Render(double seconds) {
  Parts& p = *parts_;
  const int pw = p.window.pixelWidth(), ph = p.window.pixelHeight();
  World* world = World::CurrentOrNull();
  // The graphics quality the settings keep: 0 low, 1 medium (the default), 2 high.
  const int level = std::clamp(PlayerPrefs::GetInt(kGraphicsQualityKey, 1), 0, 2);
  if (level != p.qualityLevel) {
    p.qualityLevel = level;
    const RenderQuality q = RenderQuality::For(static_cast<RenderQuality::Level>(level), p.renderer->software());
    p.collector.SetQuality(q);
    p.renderer->SetQuality(q);
  }
  if (world) {
    p.collector.Collect(*world, static_cast<float>(pw) / static_cast<float>(std::max(1, ph)), p.view);
  } else {
    // The view is kept between frames, so the camera of a world that has gone must be switched off
    // here.
    p.view.hasCamera = false;
  }
  p.renderer->Draw(p.view, pw, ph);

  ObjectId pressed{};
  if (world && p.input.pointerHeld()) {
    // A control that would take the press is preferred; failing that, the topmost graphic under
    // the pointer is marked.
    if (Component* c = EventSystem::PressTargetAt(p.input.pointer())) pressed = c->gameObject()->id();
    else if (Graphic* g = EventSystem::RaycastTop(p.input.pointer())) pressed = g->gameObject()->id();
  }
  // Between BeginFrame and EndFrame the world's interface is submitted first, then adverts, then
  // the notice.
  p.ui->BeginFrame(pw, ph, seconds);
  p.ui->SetTouchControlsHidden(p.input.touchControlsHidden());
  if (world) p.ui->DrawWorld(*world, p.scale, pressed, FocusNavigation::FocusedObject());
  p.adverts->Draw(p.ui->overlay(), *p.ui, Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
                  p.scale);
  if (p.noticeLeft > 0) DrawNotice(p.ui->overlay(), *p.ui, p.notice, p.scale, pw);
  p.ui->EndFrame();
  // Game code runs before drawing, so it reads this answer in the next frame.
  Input::SetPointerOverUIElement(p.ui->PointerOverElement(p.input.pointer()));

  if (p.input.WentDown(Key::F12)) {
    std::filesystem::path folder = options_.screenshotFolder.empty() ? std::filesystem::path(".") : options_.screenshotFolder;
    // Captured before Swap, after which OpenGL no longer guarantees the back buffer's contents.
    Screenshot::Capture(Screenshot::NextName(folder), pw, ph);
  }
  // A negative time means that no timed screenshot was asked for.
  if (options_.screenshotAfter >= 0 && elapsed_ >= options_.screenshotAfter) {
    std::filesystem::path labels = options_.screenshotFile;
    // Appends to the whole file name: shot.png gets shot.png.labels.tsv beside it.
    labels += ".labels.tsv";
    // The picture was asked for: a run that could not save it did not do its job.
    screenshotFailed_ = !Screenshot::Capture(options_.screenshotFile, pw, ph) || !Screenshot::WriteLabels(labels, p.ui->texts());
    quit_ = true;
  }
  p.window.Swap();
}

void DesktopLoop::ApplySettings() {
  namespace ds = desktop_settings;
  Parts& p = *parts_;
  if (!World::CurrentOrNull()) return;
  const int size = PlayerPrefs::GetInt(ds::kWindowSizeKey, -1);
  if (size != p.windowSize) {
    // Compared with the last stored choice, not the window's real size, so a window resized by
    // hand keeps its size until the setting changes.
    p.windowSize = size;
    if (size >= 0 && size < static_cast<int>(ds::kWindowSizes.size())) {
      const auto [w, h] = ds::kWindowSizes[static_cast<std::size_t>(size)];
      p.window.Resize(w, h);
    }
  }
  // The window's own state is the default, so a preference never stored toggles nothing.
  const bool fullscreen = PlayerPrefs::GetInt(ds::kFullscreenKey, p.window.fullscreen() ? 1 : 0) == 1;
  if (fullscreen != p.window.fullscreen()) p.window.ToggleFullscreen();
  const int music = std::clamp(PlayerPrefs::GetInt(ds::kMusicVolumeKey, 100), 0, 100);
  const int effects = std::clamp(PlayerPrefs::GetInt(ds::kEffectsVolumeKey, 100), 0, 100);
  // Passed on only when a percentage changes; 80 becomes 0.8.
  if ((music != p.music || effects != p.effects) && p.audio) {
    p.music = music;
    p.effects = effects;
    p.audio->SetGroupVolumes(static_cast<float>(music) / 100, static_cast<float>(effects) / 100);
  }
}

namespace {
/// Whether the on-screen driving controls are up and within reach: then the arrows and the pad's
/// d-pad, A and B drive instead of moving the focus.
bool DrivingControlsShown() {
  World* world = World::CurrentOrNull();
  if (!world) return false;
  bool shown = false;
  world->ForEachObject([&](GameObject& o) {
    if (!o.activeInHierarchy() || !InputMapper::IsTouchPad(o)) return true;
    // The control counts only if its own graphic is topmost at its centre, so a panel lying over
    // the controls gives the keys back to the menus.
    if (const auto* rt = o.GetComponent<RectTransform>())
      if (const Graphic* g = EventSystem::RaycastTop(rt->WorldRect().center()); g && g->gameObject() == &o) shown = true;
    return !shown;
  });
  return shown;
}
}  // namespace

void DesktopLoop::Navigate() {
  InputMapper& in = parts_->input;
  // A key pressed to be bound moves no focus and backs out of nothing.
  if (!World::CurrentOrNull() || Input::keyCapture()) return;
  // The menu actions of the bindings (engine::InputBindings::menu), from any of their keys.
  const auto& menu = Input::bindings().menu;
  // Checks all keys of the action instead of stopping at the first, because byPad must be set if a
  // pad key is among them. An action without bindings never fires.
  auto went = [&](const char* action, bool* byPad = nullptr) {
    const auto it = menu.find(action);
    if (it == menu.end()) return false;
    bool any = false;
    for (Key k : it->second)
      if (in.WentDown(k)) {
        any = true;
        if (byPad && KeyName(k).rfind("Pad", 0) == 0) *byPad = true;
      }
    return any;
  };
  using D = FocusNavigation::Direction;
  const std::pair<const char*, D> moves[] = {{"up", D::Up}, {"down", D::Down}, {"left", D::Left}, {"right", D::Right}};
  bool moved = false;
  for (const auto& [action, way] : moves) moved = went(action) || moved;
  bool submitByPad = false, cancelByPad = false;
  const bool submit = went("submit", &submitByPad), cancel = went("cancel", &cancelByPad);
  // Only asked when a key that might drive went down: the walk is not free.
  const bool driving = (moved || submit || cancel) && DrivingControlsShown();
  // Tab moves the focus even while the driving controls are up; Shift reverses it.
  if (in.WentDown(Key::Tab))
    FocusNavigation::Step(Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift) ? -1 : 1);
  if (!driving) {
    for (const auto& [action, way] : moves)
      if (went(action)) FocusNavigation::Move(way);
    // A pad's A with nothing focused puts the focus on the first control.
    if (submit && !FocusNavigation::Submit() && submitByPad) FocusNavigation::Move(D::Down);
  } else if (submit && !submitByPad) {
    // While driving, a keyboard key may still submit, but the pad's button belongs to the
    // controls.
    FocusNavigation::Submit();
  }
  // A key whose bound control acted (Esc pausing or resuming a level) backs out of nothing more.
  bool controlActed = false;
  if (const auto it = menu.find("cancel"); it != menu.end())
    for (Key k : it->second) controlActed = controlActed || in.ControlRan(k);
  // The pad's cancel is ignored while driving; a keyboard cancel still backs out unless its bound
  // control already acted.
  if (cancel && !controlActed && !(driving && cancelByPad)) FocusNavigation::Cancel();
}

const std::vector<DrawnText>& DesktopLoop::drawnTexts() const {
  // The method returns a reference, so the empty answer given before the interface exists needs an
  // object that outlives the call.
  static const std::vector<DrawnText> none;
  return parts_ && parts_->ui ? parts_->ui->texts() : none;
}

void DesktopLoop::Start() {
  parts_->pacer.Start();
  // No frame has been measured yet, so the first one is assumed to last a sixtieth of a second.
  frameSeconds_ = 1.0 / 60;
}

bool DesktopLoop::Step() {
  Parts& p = *parts_;
  // A stopping frame returns before the wait, so closing is not delayed by the pacer.
  if (!Frame(frameSeconds_)) return false;
  p.pacer.Wait(Application::targetFrameRate(), p.window.refreshRate(), p.window.vsync());
  frameSeconds_ = p.pacer.frameSeconds();
  elapsed_ += frameSeconds_;
  return true;
}

void DesktopLoop::Finish() {
  if (hooks_.quit) hooks_.quit();
}

// Returns 1 only when the timed screenshot or its labels could not be saved, so a calling script
// can tell.
int DesktopLoop::Run() {
  Start();
  while (Step()) {
  }
  Finish();
  return screenshotFailed_ ? 1 : 0;
}

}  // namespace torvane::frontend
