// The browser game: the host's game in the page's canvas with the desktop's renderer, input and
// sound (WebGL 2, Web Audio, touch as fingers), progress in the browser's persistent storage.
// The page (web/index.html, web/shell.js) mounts /data, takes the tab's lock and calls in here.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop_game.h"
#include "app/desktop_parts.h"
#include "app/game_host.h"
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/sqlite_preferences.h"
#include "engine/scene/world.h"
#include "frontend/desktop_loop.h"
#include "platform/ads/ad_network.h"
#include "platform/vehicles/mobile_control.h"
#include "web/browser_page.h"
#include "web/persisted_preferences.h"

namespace {

using namespace torvane;
using Clock = std::chrono::steady_clock;

// Writes between saves reach IndexedDB within this long; a Save is copied at once.
constexpr double kFlushSeconds = 1.0;

// The loop holds raw pointers to the adverts and the host, and the frame callbacks go on after
// main has returned, so their owners sit together here instead of in main's locals.
struct BrowserGame {
  std::unique_ptr<engine::DataDirLock> lock;
  // Set only when the database opened. It stays null while progress is in memory, so each flush
  // tests it first.
  std::shared_ptr<web::PersistedPreferences> store;
  std::unique_ptr<app::GameHost> host;
  std::unique_ptr<frontend::AdvertSource> adverts;
  std::unique_ptr<frontend::DesktopLoop> loop;
  Clock::time_point lastFlush = Clock::now();
  bool drawn = false;
  bool over = false;
};

// A global because the page calls in with no context of its own. It is null until main creates the
// game.
BrowserGame* game = nullptr;

// Hands the reason to the page's onAbort handler, if there is one. It does not end the program, so
// the caller must still return.
void Stop(const std::string& why) {
  EM_ASM({ if (Module.onAbort) Module.onAbort(UTF8ToString($0)); }, why.c_str());
}

// One browser frame: step the loop, flush the store when due, then report the first picture.
void Frame(void*) {
  BrowserGame& g = *game;
  if (g.over) return;
  // A false Step ends the game. The flush follows Finish so that whatever Finish stores is copied
  // too, and cancelling the main loop stops further calls.
  if (!g.loop->Step()) {
    g.over = true;
    g.loop->Finish();
    if (g.store) g.store->FlushIfDirty();
    emscripten_cancel_main_loop();
    Stop("the game has quit");
    return;
  }
  // At 60 frames a second this passes about once in 60 frames. The time is reset even when nothing
  // was dirty.
  if (g.store && std::chrono::duration<double>(Clock::now() - g.lastFlush).count() >= kFlushSeconds) {
    g.store->FlushIfDirty();
    g.lastFlush = Clock::now();
  }
  if (!g.drawn) {
    g.drawn = true;
    web::BrowserPage::FirstFrameDrawn();
  }
}

/// The store in /data, or one in memory with the page told so.
std::shared_ptr<engine::Preferences> OpenStore(BrowserGame& g, const std::filesystem::path& dir) {
  engine::DataDirLock::Outcome outcome;
  std::string error;
  g.lock = engine::DataDirLock::Acquire(dir, outcome, error);
  // The one case that returns null, which main takes as a refusal to start. Other failures fall
  // through to the store in memory.
  if (outcome == engine::DataDirLock::Outcome::HeldByAnother) return nullptr;
  engine::SqlitePreferences::OpenError why;
  std::shared_ptr<engine::Preferences> sqlite = g.lock ? engine::SqlitePreferences::Open(dir, &why) : nullptr;
  if (!sqlite) {
    // Without the lock the database is never tried and `why` is never filled, so the cause then
    // comes from the lock's error.
    const std::string cause = g.lock ? why.cause : error;
    engine::Log::Errorf("browser: the store cannot be opened ({}); progress is kept in memory only", cause);
    EM_ASM({ Module.torvaneStorageProblem(UTF8ToString($0)); }, cause.c_str());
    return std::make_shared<engine::MemoryPreferences>();
  }
  // The host gets this same object through the return value, and g.store keeps it within Frame's
  // reach for flushing.
  g.store = std::make_shared<web::PersistedPreferences>(std::move(sqlite), [] { web::BrowserPage::Persist(); });
  return g.store;
}

}  // namespace

extern "C" {
// The texts the last frame drew as JSON: [{"path","text","x","y","w","h"}] in canvas pixels.
EMSCRIPTEN_KEEPALIVE const char* torvane_drawn_texts() {
  // Static, so the returned pointer stays valid until the next call. Before the loop exists the
  // result is "[]".
  static std::string json;
  nlohmann::json out = nlohmann::json::array();
  if (game && game->loop)
    for (const auto& t : game->loop->drawnTexts())
      out.push_back({{"path", t.path}, {"text", t.text}, {"x", t.x}, {"y", t.y}, {"w", t.width}, {"h", t.height}});
  json = out.dump();
  return json.c_str();
}
}

int main(int argc, char** argv) {
  std::string startScene;
  std::vector<std::pair<std::string, int>> stored;
  // Arguments are read as flag and value pairs. A last flag without a value is ignored, and an
  // unknown flag is skipped with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--scene") startScene = value;
    if (flag == "--pref") {
      const auto eq = value.find('=');
      char* end = nullptr;
      const long v = eq == std::string::npos ? 0 : std::strtol(value.c_str() + eq + 1, &end, 10);
      // "coins=50" gives key "coins" and 50. "coins=", "=5" and "coins=5x" are refused, and the
      // game starts without that entry.
      if (eq == std::string::npos || eq == 0 || !end || *end != '\0' || end == value.c_str() + eq + 1) {
        std::cerr << "torvane: pref wants KEY=NUMBER, not '" << value << "'\n";
        continue;
      }
      stored.emplace_back(value.substr(0, eq), static_cast<int>(v));
    }
  }

  game = new BrowserGame();  // lives as long as the page
  app::HostOptions options;
  options.assetsDir = "/assets";
  options.dataDir = engine::DefaultDataDir();
  options.platform = web::BrowserPage::platformName();
  options.store = OpenStore(*game, *options.dataDir);
  if (!options.store) {
    Stop("Torvane is already open in another tab");
    return 1;
  }
  game->host = std::make_unique<app::GameHost>(std::move(options));

  web::BrowserPage::InstallTouchInput();
  frontend::DesktopOptions desk;
  desk.width = web::BrowserPage::viewportWidth();
  desk.height = web::BrowserPage::viewportHeight();
  desk.textureFolder = "/assets/textures";
  desk.fontFolder = TORVANE_FONT_DIR;
  desk.screenshotFolder = "/tmp";
  frontend::DesktopHooks hooks;
  app::GameHost* host = game->host.get();
  hooks.frame = [host](double seconds) { host->Frame(seconds); };
  // The device's own tilt where the browser gives it; otherwise the pad's or the keys'.
  hooks.tilt = [](float padTilt) {
    float device = 0;
    // DeviceTilt fills `device` before the choice is made, so the value is read only after it was
    // written.
    platform::MobileControl::SetTilt(web::BrowserPage::DeviceTilt(device) ? device : padTilt);
  };
  hooks.quit = [] { engine::PlayerPrefs::Save(); };
  hooks.conditions = app::DesktopBindingConditions();
  game->adverts = app::MakeNetworkAdverts();
  hooks.adverts = game->adverts.get();
  game->loop = std::make_unique<frontend::DesktopLoop>(desk, hooks);
  std::string error;
  if (!game->loop->Open(error)) {
    Stop("no WebGL 2 canvas: " + error);
    return 1;
  }
  auto& network = platform::ads::AdNetwork::Current();
  // Set before Boot, which resets the network but carries these settings over into the new run.
  network.SetHoldFullScreen(true);
  network.SetRewardEarned(false);
  host->Boot(1.0 / 60);
  // Stored after Boot has run the launch scene's first frame, so that its start-up does not
  // overwrite them.
  for (const auto& [key, value] : stored) engine::PlayerPrefs::SetInt(key, value);
  if (!startScene.empty()) host->world().LoadScene(startScene);
  engine::Application::SetOpenUrlHandler([](const std::string& url) {
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
  });
  // Hidden: saved and paused before the page copies the files; shown: playing again.
  web::BrowserPage::OnVisibility(
      [] {
        engine::PlayerPrefs::Save();
        engine::Application::NotifyPause(true);
      },
      [] { engine::Application::NotifyPause(false); });
  game->loop->Start();
  // A rate of 0 follows the browser's own frame timing, and false makes this call return at once.
  // Main then ends while Frame keeps being called, so no callback may refer to main's locals.
  emscripten_set_main_loop_arg(&Frame, nullptr, 0, false);
  return 0;
}
