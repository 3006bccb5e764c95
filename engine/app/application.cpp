/*
 * Keeps one block of application-wide values that setters and notifications write and the getters
 * read back. Links take a checked path: OpenURL filters them by scheme and control characters,
 * then hands them to the installed handler or, with none set, records them. Pause and focus
 * changes are stored first and then forwarded to the current world, if there is one. Reset
 * replaces the whole block, so the handler and the recorded links go along with the flags.
 */
#include "engine/app/application.h"

#include "engine/core/run_value.h"

#include <algorithm>
#include <cctype>

#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

struct State {
  int targetFrameRate = -1;
  std::function<void(const std::string&)> openUrl;
  std::vector<std::string> opened;
  bool quit = false;
  RuntimePlatform platform = RuntimePlatform::Editor;
  bool paused = false;
  bool focused = true;
};

RunValue<State> g_state;
State& S() { return g_state.value(); }

// The length check must come first, because std::equal reads b for as many characters as a has.
// The casts keep bytes above 0x7f from reaching std::tolower as negative values, which is
// undefined.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

int Application::targetFrameRate() { return S().targetFrameRate; }
// Zero and negative rates collapse to -1, so readers have one value to test for: 0 and -5 read
// back as -1, 60 as 60.
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps <= 0 ? -1 : fps; }

bool Application::IsOpenableUrl(std::string_view url) {
  // Web links and the stores' own: anything else (file:, javascript:, an argument such as
  // --help) would let a scene field or a remote value reach the system opener.
  for (std::string_view scheme : {"https:", "http:", "market:", "itms-apps:"}) {
    // Something must follow the scheme: "https:" alone has size 6, not more than 6, and is
    // skipped, while "HTTPS:x" matches.
    if (url.size() <= scheme.size() || !EqualsIgnoreCase(url.substr(0, scheme.size()), scheme)) continue;
    // Without the cast, bytes from 0x80 up could compare as negative and be refused as control
    // characters.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  }
  return false;
}

void Application::OpenURL(const std::string& url) {
  if (url.empty()) {
    Log::Warning("OpenURL called with an empty link; nothing opened");
    return;
  }
  if (!IsOpenableUrl(url)) {
    Log::Warningf("OpenURL refused '{}': only https:, http:, market: and itms-apps: links are opened", url);
    return;
  }
  if (S().openUrl) {
    S().openUrl(url);
    return;
  }
  S().opened.push_back(url);
  Log::Infof("OpenURL: {}", url);
}

void Application::SetOpenUrlHandler(std::function<void(const std::string&)> handler) { S().openUrl = std::move(handler); }
const std::vector<std::string>& Application::openedUrls() { return S().opened; }

void Application::Quit() {
  if (!S().quit) Log::Info("Application quit requested");
  S().quit = true;
}
bool Application::quitRequested() { return S().quit; }

RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }

std::optional<RuntimePlatform> Application::PlatformFromName(std::string_view name) {
  // Matching goes through PlatformName, so both directions share one spelling; a new platform
  // needs an entry in this list as well as in that switch.
  for (RuntimePlatform p : {RuntimePlatform::Editor, RuntimePlatform::Android, RuntimePlatform::IPhonePlayer})
    if (EqualsIgnoreCase(name, PlatformName(p))) return p;
  return std::nullopt;
}

std::string_view Application::PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Editor: return "Editor";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
  }
  return "Editor";
}

std::string Application::version() { return TORVANE_VERSION; }

void Application::NotifyPause(bool paused) {
  // Stored before sending, so a component that asks isPaused while handling the message sees the
  // new value.
  S().paused = paused;
  if (World* w = World::CurrentOrNull()) w->SendApplicationPause(paused);
}

void Application::NotifyFocus(bool focused) {
  S().focused = focused;
  if (World* w = World::CurrentOrNull()) w->SendApplicationFocus(focused);
}

bool Application::isPaused() { return S().paused; }
bool Application::isFocused() { return S().focused; }

void Application::Reset() { S() = State{}; }

void Application::Register(TypeBuilder<Application>& t) {
  t.Static("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate);
}

namespace {
// Registered for its class-wide values only, so scenarios can read and set them by name.
}  // namespace

}  // namespace torvane::engine
