// Connects the desktop front end to the game: the advert network, the control schemes' tilt,
// the keys that press on-screen controls, and the store saved at quit.
#include "app/desktop_game.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/game_host.h"
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_play_controller.h"
#include "platform/vehicles/vehicle_controller.h"

#ifdef TORVANE_HAS_FRONTEND
#include "frontend/advert_overlay.h"
#include "frontend/desktop_loop.h"
#include "frontend/system_links.h"
#include "platform/ads/ad_network.h"
#include "platform/share/desktop_share_sheet.h"
#include "platform/vehicles/mobile_control.h"
#endif

namespace torvane::app {

std::map<std::string, std::function<bool()>, std::less<>> DesktopBindingConditions() {
  return {
      // A level hands the car over at the first touch of the brake; a key player who reaches for
      // the accelerator first gets that touch made for them.
      {"PlayerAwaitsBrake",
       [] {
         auto* gameplay = game::GamePlayController::instance.get();
         engine::GameObject* car = gameplay ? gameplay->SelectedCar() : nullptr;
         auto* vehicle = car ? car->GetComponent<platform::VehicleController>() : nullptr;
         return vehicle && car->activeInHierarchy() && !vehicle->controlEnabled;
       }},
  };
}


#ifdef TORVANE_HAS_FRONTEND

namespace {

using platform::ads::AdFormat;
using platform::ads::AdNetwork;
using platform::ads::AdPosition;

/// The test ad network as the overlay sees it.
class NetworkAdverts final : public frontend::AdvertSource {
 public:
  // Takes a new snapshot of the network's banners on each call. Hidden banners are dropped, while
  // shown ones that have not loaded are passed on with `loaded` false.
  std::vector<frontend::AdvertBanner> Banners() const override {
    std::vector<frontend::AdvertBanner> out;
    for (const auto& b : AdNetwork::Current().Banners()) {
      if (!b.shown) continue;
      frontend::AdvertBanner a;
      a.id = b.id;
      a.width = b.size.Width;
      a.height = b.size.Height;
      // Both placements are copied, the custom point and the anchor; this flag tells the overlay
      // that the banner has a custom position.
      a.custom = b.customPosition;
      a.x = b.x;
      a.y = b.y;
      a.loaded = b.loaded;
      using A = frontend::AdvertBanner::Anchor;
      switch (b.position) {
        case AdPosition::Top: a.anchor = A::Top; break;
        case AdPosition::Bottom: a.anchor = A::Bottom; break;
        case AdPosition::TopLeft: a.anchor = A::TopLeft; break;
        case AdPosition::TopRight: a.anchor = A::TopRight; break;
        case AdPosition::BottomLeft: a.anchor = A::BottomLeft; break;
        case AdPosition::BottomRight: a.anchor = A::BottomRight; break;
        case AdPosition::Center: a.anchor = A::Center; break;
      }
      out.push_back(a);
    }
    return out;
  }
  std::optional<frontend::AdvertFullScreen> FullScreen() const override {
    // An empty result means that no full-screen advert is open; otherwise the advert's id, whether
    // it is a rewarded one and whether its reward has been earned are passed on.
    const auto open = AdNetwork::Current().OpenFullScreen();
    if (!open) return std::nullopt;
    return frontend::AdvertFullScreen{open->id, open->format == AdFormat::Rewarded, open->rewardEarned};
  }
  void Close() override { AdNetwork::Current().CloseFullScreen(); }
  void EarnReward() override { AdNetwork::Current().EarnFullScreenReward(); }
  void ClickBanner(std::uint64_t id) override { AdNetwork::Current().ClickBanner(id); }
  void ClickFullScreen() override { AdNetwork::Current().ClickFullScreen(); }
};

// XDG_CONFIG_HOME counts only when it is an absolute path; otherwise the folder is .config under a
// non-empty HOME. With neither, the result is empty and a file name appended to it stays relative.
std::filesystem::path ConfigDir() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "torvane";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config" / "torvane";
  return {};
}

}  // namespace

bool DesktopAvailable() { return true; }

int RunDesktop(GameHost& host, const DesktopRunOptions& options) {
  frontend::DesktopOptions desk;
  desk.width = options.width;
  desk.height = options.height;
  desk.fullscreen = options.fullscreen;
  desk.screenshotAfter = options.screenshotAfter;
  desk.screenshotFile = options.screenshotFile;
  desk.screenshotFolder = host.options().dataDir ? *host.options().dataDir : std::filesystem::path(".");
  desk.textureFolder = host.options().assetsDir / "textures";
  // The run's own fonts when its assets carry them, else the system's DejaVu.
  std::error_code ec;
  const auto ownFonts = host.options().assetsDir / "fonts";
  desk.fontFolder = std::filesystem::is_regular_file(ownFonts / "DejaVuSans.ttf", ec) ? ownFonts
                                                                                      : std::filesystem::path(TORVANE_FONT_DIR);
  desk.controllerMappings = ConfigDir() / "gamecontrollerdb.txt";

  for (const std::string& entry : options.clicks) {
    frontend::DesktopOptions::Click c{};
    char tail = 0;
    if (std::sscanf(entry.c_str(), "%lf,%d,%d%c", &c.seconds, &c.x, &c.y, &tail) != 3 || c.seconds < 0) {
      std::cerr << "torvane: --click wants SECONDS,X,Y, not '" << entry << "'\n";
      return 2;
    }
    desk.clicks.push_back(c);
  }

  NetworkAdverts adverts;
  frontend::DesktopHooks hooks;
  hooks.frame = [&host](double seconds) { host.Frame(seconds); };
  hooks.tilt = [](float tilt) { platform::MobileControl::SetTilt(tilt); };
  hooks.quit = [] {
    engine::PlayerPrefs::Save();
    engine::Log::Info("desktop: the store is saved; goodbye");
  };
  hooks.conditions = DesktopBindingConditions();
  hooks.pauseOnFocusLoss = {"/Canvas/DrivingScreen/Controls/Pause"};
  hooks.adverts = &adverts;

  frontend::DesktopLoop loop(desk, hooks);
  std::string error;
  if (!loop.Open(error)) {
    std::cerr << "torvane: no window: " << error << "; run with --headless to play without one\n";
    return 1;
  }
  // The player watches and closes full-screen adverts: they stay open, and a reward is earned by
  // watching the countdown, not as the advert opens.
  auto& network = AdNetwork::Current();
  network.SetHoldFullScreen(true);
  network.SetRewardEarned(false);
  host.Boot(1.0 / 60);
  // After the launch scene's first frame, so that its start-up bookkeeping does not undo them.
  for (const std::string& entry : options.storedValues) {
    const auto eq = entry.find('=');
    char* end = nullptr;
    const long value = eq == std::string::npos ? 0 : std::strtol(entry.c_str() + eq + 1, &end, 10);
    if (eq == std::string::npos || eq == 0 || !end || *end != '\0' || end == entry.c_str() + eq + 1) {
      std::cerr << "torvane: --pref wants KEY=NUMBER, not '" << entry << "'\n";
      return 2;
    }
    engine::PlayerPrefs::SetInt(entry.substr(0, eq), static_cast<std::int32_t>(value));
  }
  if (!options.startScene.empty()) host.world().LoadScene(options.startScene);
  // Links go to the system's opener and shared text to the clipboard while the window lives.
  engine::Application::SetOpenUrlHandler([](const std::string& url) { frontend::OpenUrl(url); });
  if (auto* share = dynamic_cast<platform::DesktopShareSheet*>(&platform::ShareSheet::Current()))
    share->SetClipboard([](const std::string& text) { frontend::CopyToClipboard(text); });
  const int status = loop.Run();
  engine::Application::SetOpenUrlHandler(nullptr);
  if (auto* share = dynamic_cast<platform::DesktopShareSheet*>(&platform::ShareSheet::Current())) share->SetClipboard({});
  return status;
}

#else

bool DesktopAvailable() { return false; }

// Returns the same status as a window that fails to open, so a caller sees 1 in both cases.
int RunDesktop(GameHost&, const DesktopRunOptions&) {
  std::cerr << "torvane: this build has no window front end; run with --headless\n";
  return 1;
}

#endif

}  // namespace torvane::app
