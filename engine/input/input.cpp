/*
 * Turns fed pointer, key, axis and touch events into state that game code polls frame by frame.
 * Changes are stamped with the world's frame number, and BeginFrame clears edges, mouse movement
 * and finished touches only when their stamp is from another frame. A touch moves through its
 * phases so that each is shown before the next, and one finger at a time can also drive pointer
 * button 0. Button and axis names are looked up in the bindings, which live outside the input
 * state. The public touch list is a copy, so code that changes touchStates must call SyncTouches
 * afterwards.
 */
#include "engine/input/input.h"

#include "engine/core/run_value.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "engine/log/log.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";
constexpr std::string_view kScroll = "Mouse ScrollWheel";
constexpr std::string_view kHorizontal = "Horizontal";
constexpr std::string_view kVertical = "Vertical";

/// A world frame count, or a marker meaning "no world: age at every BeginFrame".
std::int64_t FrameNow() {
  World* w = World::CurrentOrNull();
  return w ? w->frameCount() : -1;
}

struct Button {
  // A press and release within one frame leave both down and up set while held is false, so a
  // quick click is not lost.
  bool held = false, down = false, up = false;
  std::int64_t fedAt = 0;
};

struct TouchState {
  Touch touch;
  std::int64_t fedAt = 0;
  // An end or cancel that arrived while Began or Moved was still to be shown; BeginFrame carries
  // it out later.
  bool endPending = false;
  bool cancelPending = false;
  Vec2 endPosition{0, 0};
};

struct Axis {
  float value = 0;
  std::int64_t fedAt = 0;
};

struct Drag {
  bool active = false;
  int finger = -1;
  Vec2 from{0, 0}, to{0, 0};
  double seconds = 0, elapsed = 0;
  // Set once the move to the end point has been fed. The touch ends on a later BeginFrame, so that
  // last step is seen first.
  bool reached = false;
};

struct State {
  std::array<Button, Input::kMouseButtons> mouse{};
  std::array<Button, static_cast<std::size_t>(Key::Count)> keys{};
  Vec2 mousePosition{0, 0};
  std::map<std::string, Axis, std::less<>> frameAxes;  // mouse axes: cleared each frame
  std::map<std::string, float, std::less<>> fedAxes;   // kept until fed again
  std::vector<TouchState> touchStates;
  std::vector<Touch> touches;  // the public view of touchStates
  // The finger driving the simulated pointer, or -1. Other fingers leave the pointer alone while
  // it is set.
  int mouseFinger = -1;
  bool simulateMouse = true;
  bool pointerOverUi = false;
  std::function<bool()> pointerOverUiQuery;
  Drag drag;
  // Keys carry a prefix such as "axis:" so that a button and an axis of the same name are each
  // reported once, however often they are polled.
  std::set<std::string, std::less<>> reportedUnknown;
};

RunValue<State> g_state;
State& S() { return g_state.value(); }
// Apart from the state so that Reset keeps them: bindings are project data, not input.
RunValue<InputBindings> g_bindings{InputBindings::Defaults()};
RunValue<InputBindings> g_defaultBindings{InputBindings::Defaults()};
RunValue<std::filesystem::path> g_userBindings;
RunValue<bool> g_keyCapture{false};
RunValue<unsigned> g_bindingsGeneration{1u};

// True when the stamp is not from the current frame. A press fed at frame 7 survives a BeginFrame
// while the count is still 7 and is aged once it reads 8. Without a world the count is -1 and
// everything ages.
bool Seen(std::int64_t fedAt) {
  const std::int64_t now = FrameNow();
  return now < 0 || fedAt != now;
}

void Press(Button& b, bool pressed) {
  // Repeated feeds of the same state, such as key auto-repeat, must not raise another edge or
  // renew the stamp.
  if (pressed == b.held) return;
  b.held = pressed;
  (pressed ? b.down : b.up) = true;
  b.fedAt = FrameNow();
}

void SyncTouches() {
  auto& s = S();
  s.touches.clear();
  for (const auto& t : s.touchStates) s.touches.push_back(t.touch);
}

// The pointer goes into the touchStates vector, so it is invalid once a touch is added or erased.
TouchState* FindTouch(int fingerId) {
  for (auto& t : S().touchStates)
    if (t.touch.fingerId == fingerId) return &t;
  return nullptr;
}

void AddFrameAxis(std::string_view name, float delta) {
  auto& s = S();
  auto it = s.frameAxes.find(name);
  if (it == s.frameAxes.end()) it = s.frameAxes.emplace(std::string(name), Axis{}).first;
  it->second.value += delta;
  it->second.fedAt = FrameNow();
}

// Mouse axes come from the difference to the last position and add up within a frame: moves of 3
// and 4 pixels read as 7 times kMouseAxisPerPixel.
void MovePointer(Vec2 p) {
  auto& s = S();
  const Vec2 d = p - s.mousePosition;
  s.mousePosition = p;
  if (d.x != 0) AddFrameAxis(kMouseX, d.x * Input::kMouseAxisPerPixel);
  if (d.y != 0) AddFrameAxis(kMouseY, d.y * Input::kMouseAxisPerPixel);
}

/// The touch reports its end now: Ended or Canceled, and the simulated pointer lets go.
void FinishTouch(TouchState& t, bool cancelled, Vec2 position) {
  auto& s = S();
  t.touch.deltaPosition += position - t.touch.position;
  t.touch.position = position;
  t.touch.phase = cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
  t.endPending = t.cancelPending = false;
  t.fedAt = FrameNow();
  if (t.touch.fingerId == s.mouseFinger) {
    // The pointer moves before it is released, so the up edge is read at the final position.
    MovePointer(position);
    Press(s.mouse[0], false);
    s.mouseFinger = -1;
  }
}

bool AnyHeld(const std::vector<Key>& keys) {
  return std::any_of(keys.begin(), keys.end(), [](Key k) { return S().keys[static_cast<std::size_t>(k)].held; });
}

// Gives -1, 0 or 1. Holding both sides cancels to 0, and several keys on one side count once.
float KeyAxis(const InputBindings::Axis& a) { return (AnyHeld(a.positive) ? 1.0f : 0.0f) - (AnyHeld(a.negative) ? 1.0f : 0.0f); }

const std::vector<Key>* ButtonKeys(std::string_view name) {
  const InputBindings& b = g_bindings.value();
  // A name in both tables resolves to the game button, not the menu one.
  if (auto it = b.buttons.find(name); it != b.buttons.end()) return &it->second;
  if (auto it = b.menu.find(name); it != b.menu.end()) return &it->second;
  auto& s = S();
  if (s.reportedUnknown.insert("button:" + std::string(name)).second)
    Log::Errorf("Input: there is no button named '{}' in the bindings", name);
  return nullptr;
}

std::optional<Key> NamedKey(std::string_view name) {
  auto k = KeyFromName(name);
  if (!k) {
    auto& s = S();
    if (s.reportedUnknown.insert("key:" + std::string(name)).second)
      Log::Errorf("Input: there is no key named '{}'", name);
  }
  return k;
}

}  // namespace

bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && S().mouse[b].held; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && S().mouse[b].down; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && S().mouse[b].up; }
Vec2 Input::mousePosition() { return S().mousePosition; }

float Input::GetAxis(std::string_view name) {
  auto& s = S();
  const bool isFrameAxis = name == kMouseX || name == kMouseY || name == kScroll;
  // Mouse axes are movement amounts, so they are returned unclamped, with any value from SetAxis
  // added.
  if (isFrameAxis) {
    auto it = s.frameAxes.find(name);
    float v = it == s.frameAxes.end() ? 0.0f : it->second.value;
    if (auto f = s.fedAxes.find(name); f != s.fedAxes.end()) v += f->second;
    return v;
  }
  auto fed = s.fedAxes.find(name);
  const float fedValue = fed == s.fedAxes.end() ? 0.0f : fed->second;
  const auto& axes = g_bindings.value().axes;
  // A fed value of 0.6 with a positive key held sums to 1.6 and is clamped to 1.
  if (auto a = axes.find(name); a != axes.end()) return std::clamp(fedValue + KeyAxis(a->second), -1.0f, 1.0f);
  // Without a binding the fed value is returned as it is. The two standard axes read 0 without an
  // error even if they were never fed.
  if (fed != s.fedAxes.end() || name == kHorizontal || name == kVertical) return fedValue;
  if (s.reportedUnknown.insert("axis:" + std::string(name)).second)
    Log::Errorf("Input: axis '{}' is not set up", name);
  return 0;
}

float Input::GetAxisKeys(std::string_view name) {
  const auto& axes = g_bindings.value().axes;
  const auto a = axes.find(name);
  return a == axes.end() ? 0.0f : KeyAxis(a->second);
}

float Input::GetAxisFed(std::string_view name) {
  const auto& fed = S().fedAxes;
  const auto it = fed.find(name);
  return it == fed.end() ? 0.0f : std::clamp(it->second, -1.0f, 1.0f);
}

bool Input::GetButton(std::string_view name) {
  const auto* keys = ButtonKeys(name);
  return keys && AnyHeld(*keys);
}

bool Input::GetButtonDown(std::string_view name) {
  const auto* keys = ButtonKeys(name);
  return keys && std::any_of(keys->begin(), keys->end(), [](Key k) { return GetKeyDown(k); });
}

bool Input::GetButtonUp(std::string_view name) {
  const auto* keys = ButtonKeys(name);
  // With two keys on one button, releasing one while the other is held is not a release of the
  // button.
  return keys && std::any_of(keys->begin(), keys->end(), [](Key k) { return GetKeyUp(k); }) && !AnyHeld(*keys);
}

const InputBindings& Input::bindings() { return g_bindings.value(); }
void Input::SetBindings(InputBindings bindings) {
  g_bindings = std::move(bindings);
  // Lets readers that remember the number notice that the bindings were replaced.
  ++g_bindingsGeneration.value();
}
unsigned Input::bindingsGeneration() { return g_bindingsGeneration; }
void Input::SetUserBindingsFile(std::filesystem::path file) { g_userBindings = std::move(file); }

bool Input::RebindKeys(std::string_view name, const std::vector<Key>& keys) {
  // Works on a copy, so a refused rebind leaves the live bindings untouched.
  InputBindings changed = g_bindings.value();
  if (!changed.RebindKeys(name, keys)) {
    Log::Errorf("Input: cannot bind those keys to '{}': no such binding, or not keyboard keys", name);
    return false;
  }
  return ChangeBindings(std::move(changed));
}

bool Input::ChangeBindings(InputBindings changed) {
  const std::filesystem::path& file = g_userBindings.value();
  // Saving comes before applying: if the file cannot be written, the live bindings stay as they
  // were. With no file set, the change lasts only in memory.
  if (!file.empty() && !changed.SaveUserCopy(file)) return false;
  SetBindings(std::move(changed));
  return true;
}

void Input::SetDefaultBindings(InputBindings bindings) { g_defaultBindings = std::move(bindings); }
const InputBindings& Input::defaultBindings() { return g_defaultBindings.value(); }

bool Input::ResetBindings() {
  const std::filesystem::path& file = g_userBindings.value();
  std::error_code ec;
  // A file that does not exist counts as already reset. If removal fails, the live bindings are
  // kept, in step with what is still on disk.
  if (!file.empty() && std::filesystem::exists(file, ec) && !std::filesystem::remove(file, ec)) {
    Log::Errorf("{}: cannot remove the player's key bindings: {}", file.string(), ec.message());
    return false;
  }
  SetBindings(g_defaultBindings.value());
  Log::Info("Input: the key bindings are back to the defaults");
  return true;
}

void Input::SetKeyCapture(bool on) { g_keyCapture = on; }
bool Input::keyCapture() { return g_keyCapture; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

Touch Input::GetTouch(int index) {
  const auto& t = S().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) {
    Log::Errorf("Input.GetTouch({}) is out of range: {} touches this frame", index, t.size());
    return {};
  }
  return t[index];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::GetKey(Key k) { return k < Key::Count && S().keys[static_cast<std::size_t>(k)].held; }
bool Input::GetKeyDown(Key k) { return k < Key::Count && S().keys[static_cast<std::size_t>(k)].down; }
bool Input::GetKeyUp(Key k) { return k < Key::Count && S().keys[static_cast<std::size_t>(k)].up; }
bool Input::GetKey(std::string_view n) {
  auto k = NamedKey(n);
  return k && GetKey(*k);
}
bool Input::GetKeyDown(std::string_view n) {
  auto k = NamedKey(n);
  return k && GetKeyDown(*k);
}
bool Input::GetKeyUp(std::string_view n) {
  auto k = NamedKey(n);
  return k && GetKeyUp(*k);
}

bool Input::IsPointerOverUIElement() {
  const auto& s = S();
  // The fixed flag wins; the query is called only when the flag is off.
  return s.pointerOverUi || (s.pointerOverUiQuery && s.pointerOverUiQuery());
}
bool Input::simulateMouseWithTouches() { return S().simulateMouse; }
void Input::SetSimulateMouseWithTouches(bool on) { S().simulateMouse = on; }

// The order matters: old edges are aged first, then waiting ends are carried out, and the drag
// steps last because it relies on the updated phases.
void Input::BeginFrame(double frameSeconds) {
  auto& s = S();
  auto age = [](Button& b) {
    if (Seen(b.fedAt)) b.down = b.up = false;
  };
  for (auto& b : s.mouse) age(b);
  for (auto& k : s.keys) age(k);
  std::erase_if(s.frameAxes, [](const auto& kv) { return Seen(kv.second.fedAt); });

  // Finished touches are dropped before the loop below finishes new ones, so a touch that ends in
  // this call stays listed until a later BeginFrame.
  std::erase_if(s.touchStates, [](const TouchState& t) {
    return Seen(t.fedAt) && (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled);
  });
  for (auto& t : s.touchStates) {
    if (!Seen(t.fedAt)) continue;
    // Zeroed before FinishTouch, which adds the final hop, so the ending frame reports only that
    // hop.
    t.touch.deltaPosition = Vec2(0, 0);
    if (t.endPending || t.cancelPending) {
      FinishTouch(t, t.cancelPending, t.endPending ? t.endPosition : t.touch.position);
    } else {
      t.touch.phase = TouchPhase::Stationary;
    }
  }

  Drag& d = s.drag;
  if (d.active) {
    TouchState* t = FindTouch(d.finger);
    if (!t) {
      // The drag's touch was removed some other way, so there is nothing left to move.
      d.active = false;
    } else if (t->touch.phase == TouchPhase::Stationary) {  // the last step has been seen
      if (!d.reached) {
        d.elapsed += frameSeconds > 0 ? frameSeconds : 0;
        // A drag of 0.5 seconds at 0.1 seconds a frame covers a fifth of the way on its first
        // step. A duration of 0 jumps to the end point in one step.
        const double f = d.seconds > 0 ? std::min(1.0, d.elapsed / d.seconds) : 1.0;
        TouchMove(d.finger, d.from + (d.to - d.from) * static_cast<float>(f));
        d.reached = f >= 1.0;
      } else {
        // The touch is Stationary here, so TouchEnd finishes it at once and Ended shows this
        // frame.
        TouchEnd(d.finger, d.to);
        d.active = false;
      }
    }
  }
  SyncTouches();
}

void Input::SetMouseButton(int b, bool pressed) {
  if (b < 0 || b >= kMouseButtons) {
    Log::Errorf("Input: there is no pointer button {}", b);
    return;
  }
  Press(S().mouse[b], pressed);
}

void Input::SetMousePosition(Vec2 p) { MovePointer(p); }
void Input::AddScroll(float delta) { AddFrameAxis(kScroll, delta); }
void Input::SetAxis(std::string_view name, float value) { S().fedAxes[std::string(name)] = value; }

void Input::SetKey(Key k, bool pressed) {
  // Key::None cannot be fed, and values from Key::Count up would index past the array.
  if (k == Key::None || k >= Key::Count) return;
  Press(S().keys[static_cast<std::size_t>(k)], pressed);
}

void Input::SetPointerOverUIElement(bool over) { S().pointerOverUi = over; }
void Input::SetPointerOverUIQuery(std::function<bool()> query) { S().pointerOverUiQuery = std::move(query); }

void Input::TouchBegin(int fingerId, Vec2 p) {
  auto& s = S();
  if (TouchState* old = FindTouch(fingerId)) {
    Log::Warningf("Input: finger {} began again without ending; the old touch is dropped", fingerId);
    // The old touch vanishes without an Ended phase, so the pointer it was driving has to be
    // released here or button 0 would stay held.
    if (fingerId == s.mouseFinger) {
      Press(s.mouse[0], false);
      s.mouseFinger = -1;
    }
    std::erase_if(s.touchStates, [old](const TouchState& t) { return &t == old; });
  }
  TouchState t;
  t.touch.fingerId = fingerId;
  t.touch.position = p;
  t.touch.phase = TouchPhase::Began;
  t.fedAt = FrameNow();
  s.touchStates.push_back(t);
  if (s.simulateMouse && s.mouseFinger < 0) {
    s.mouseFinger = fingerId;
    // The pointer jumps to the touch before the press, so the down edge is read at the right
    // place.
    MovePointer(p);
    Press(s.mouse[0], true);
  }
  SyncTouches();
}

void Input::TouchMove(int fingerId, Vec2 p) {
  auto& s = S();
  TouchState* t = FindTouch(fingerId);
  if (!t || t->endPending || t->cancelPending || t->touch.phase == TouchPhase::Ended ||
      t->touch.phase == TouchPhase::Canceled)
    return;
  // A touch still in Began keeps that phase and a zero delta; only its position follows the
  // finger, so the game does not miss the start.
  if (t->touch.phase != TouchPhase::Began) {
    // Several moves in one frame add up, so the delta covers the whole distance since the frame
    // began.
    t->touch.deltaPosition += p - t->touch.position;
    t->touch.phase = TouchPhase::Moved;
  }
  t->touch.position = p;
  t->fedAt = FrameNow();
  if (fingerId == s.mouseFinger) MovePointer(p);
  SyncTouches();
}

void Input::TouchEnd(int fingerId, Vec2 p) {
  TouchState* t = FindTouch(fingerId);
  if (!t || t->endPending || t->cancelPending) return;
  if (t->touch.phase == TouchPhase::Began || t->touch.phase == TouchPhase::Moved) {
    t->endPending = true;  // this frame still sees Began/Moved; Ended follows
    // Kept aside rather than applied, so the position shown with Began or Moved does not jump
    // early.
    t->endPosition = p;
  } else if (t->touch.phase == TouchPhase::Stationary) {
    FinishTouch(*t, false, p);
  }
  SyncTouches();
}

void Input::TouchCancel(int fingerId) {
  TouchState* t = FindTouch(fingerId);
  if (!t || t->endPending || t->cancelPending) return;
  // A cancel carries no position, so the touch finishes where it last was. As with TouchEnd, an
  // unseen Began or Moved delays it.
  if (t->touch.phase == TouchPhase::Began || t->touch.phase == TouchPhase::Moved) t->cancelPending = true;
  else if (t->touch.phase == TouchPhase::Stationary) FinishTouch(*t, true, t->touch.position);
  SyncTouches();
}

namespace {
// Takes the lowest id not in use, so an injected gesture does not replace a finger already down.
int FreeFinger() {
  int id = 0;
  while (FindTouch(id)) ++id;
  return id;
}
}  // namespace

void Input::InjectTap(float x, float y) {
  const int id = FreeFinger();
  TouchBegin(id, Vec2(x, y));
  // The touch is still in Began, so this only marks the end as pending; the tap shows as Began
  // first and as Ended after a later BeginFrame.
  TouchEnd(id, Vec2(x, y));
}

void Input::InjectDrag(Vec2 from, Vec2 to, double seconds) {
  auto& s = S();
  if (s.drag.active) {
    Log::Warning("Input: a drag is already in progress; the new one replaces it");
    // The cancelled touch stays in the list for now, so FreeFinger below picks a different id for
    // the new drag.
    TouchCancel(s.drag.finger);
  }
  const int id = FreeFinger();
  s.drag = Drag{true, id, from, to, seconds < 0 ? 0 : seconds, 0, false};
  TouchBegin(id, from);
}

// Covers injected drags only; a tap does not count.
bool Input::gestureActive() { return S().drag.active; }

// This also drops the UI query and turns touch-to-mouse simulation back on, so a host that changed
// either has to set it again.
void Input::Reset() { S() = State{}; }

}  // namespace torvane::engine
