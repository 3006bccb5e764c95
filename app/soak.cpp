#include "app/soak.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/registry/type_info.h"
#include "engine/scene/world.h"
#include "game/foundation/career_levels.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

// Under AddressSanitizer malloc's own statistics stay empty; its allocator counts instead.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace torvane::app {
namespace {

using namespace torvane::engine;

std::size_t LiveHeapBytes() {
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
#ifdef __EMSCRIPTEN__
  // Emscripten's dlmalloc has the older interface and never hands memory back to trim.
  return static_cast<std::size_t>(mallinfo().uordblks);
#else
  return mallinfo2().uordblks;
#endif
}

void TrimHeap() {
#ifndef __EMSCRIPTEN__
  malloc_trim(0);
#endif
}

/// One stop of a round: a scene, and the career level to start in it (-1: the scene as it loads).
struct Visit {
  std::string scene;
  int level = -1;
};

std::vector<Visit> Round() {
  std::vector<Visit> visits;
  for (const std::string& scene : GameHost::BuildList()) {
    bool career = false;
    for (int level = 0; level < game::kCareerLevels; ++level)
      if (game::SceneOfLevel(level) == scene) {
        visits.push_back({scene, level});
        career = true;
      }
    if (!career) visits.push_back({scene, -1});
  }
  return visits;
}

/// The player's car: the vehicle the player's controls drive, not an AI racer.
platform::VehicleController* PlayerVehicle() {
  for (platform::VehicleController* v : FindObjectsOfType<platform::VehicleController>())
    if (v->playerInput && !v->GetComponent<platform::VehicleAiDriver>()) return v;
  return nullptr;
}

/// The course a mission lays out for its player's car, when it has one.
platform::WaypointPath* CourseOf(int level) {
  const std::string route = fmt::format("/Missions/Mission{:02}/Course/Route", level);
  platform::WaypointPath* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.activeInHierarchy() && o.Path() == route) found = o.GetComponent<platform::WaypointPath>();
    return found == nullptr;
  });
  return found;
}

}  // namespace

int RunSoak(HostOptions options, const SoakOptions& soak, std::ostream& out) {
  options.scripted = true;
  options.dataDir.reset();
  options.store.reset();
  GameHost host(options);
  host.Boot(soak.frameTime);
  const std::vector<Visit> visits = Round();
  // At least two rounds, so that the first warms every cache; a visit lasts at most 10 s of game time.
  const double perVisit = std::min(10.0, soak.gameSeconds / (2.0 * static_cast<double>(visits.size())));
  const int rounds = std::max(2, static_cast<int>(std::ceil(soak.gameSeconds / (perVisit * static_cast<double>(visits.size())))));
  int loads = 0, missions = 0, driven = 0, autopiloted = 0;
  double played = 0;
  std::size_t heapAfterFirst = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Visit& visit : visits) {
      if (visit.level >= 0) {
        // As the level list starts a mission for an established player.
        PlayerPrefs::SetInt("GameSession", 3);
        PlayerPrefs::SetInt("FromMenu", 1);
        PlayerPrefs::SetInt("FreeMode", 0);
        PlayerPrefs::SetInt("LevelCount", visit.level);
        PlayerPrefs::SetInt("PlayingPlayedLevel", visit.level);
        PlayerPrefs::SetInt("CurrentSelectedLevel", visit.level);
      }
      host.world().LoadScene(visit.scene);
      host.Frame(soak.frameTime);
      ++loads;
      missions += visit.level >= 0;
      bool drove = false;
      // The autopilot drives the mission's course as a player would; elsewhere the soak wanders.
      Ref<platform::VehicleController> player;
      player = PlayerVehicle();
      platform::WaypointPath* course = visit.level >= 0 ? CourseOf(visit.level) : nullptr;
      if (player && course && !player->GetComponent<platform::VehicleAiDriver>()) {
        auto* autopilot = player->gameObject()->AddComponent<platform::VehicleAiDriver>();
        autopilot->path = course;
        autopilot->cruiseSpeedKmh = player->maxSpeedKmh;
        autopilot->cornerSpeedKmh = 60;
        autopilot->useNitrous = true;
        ++autopiloted;
      }
      for (double t = 0; t < perVisit; t += soak.frameTime) {
        host.world().SetTimeScale(1);  // a pause or a popup must not stop the clock of the soak
        if (!player) player = PlayerVehicle();
        if (platform::VehicleController* car = player.get()) {
          car->controlEnabled = true;  // the first touch of the brake button, which a level waits for
          if (!car->GetComponent<platform::VehicleAiDriver>()) {
            platform::VehicleInput in;
            in.throttle = 0.8f;
            in.steer = static_cast<float>(0.6 * std::sin(played / 3.0));
            in.brake = std::fmod(played, 17.0) < 1.5 ? 1.0f : 0.0f;
            car->HoldInput(in);
          }
          drove = true;
        }
        host.Frame(soak.frameTime);
        played += soak.frameTime;
      }
      driven += drove;
      Log::Clear();
    }
    if (round == 0) {
      TrimHeap();
      heapAfterFirst = LiveHeapBytes();
    }
  }
  TrimHeap();
  const std::size_t heapAtEnd = LiveHeapBytes();
  const double growth = static_cast<double>(heapAtEnd) - static_cast<double>(heapAfterFirst);
  const bool ok = growth <= soak.allowedGrowthBytes;
  out << fmt::format(
             "soak: {} round(s), {} scene load(s), {} mission(s) started, {} visit(s) driven, {} by the autopilot, "
             "{:.0f} s of game time; "
             "live heap {:.2f} MB after the first round, {:.2f} MB at the end ({:+.2f} MB, {} allowed): {}",
             rounds, loads, missions, driven, autopiloted, played,
             static_cast<double>(heapAfterFirst) / 1e6, static_cast<double>(heapAtEnd) / 1e6, growth / 1e6,
             fmt::format("{:.2f} MB", soak.allowedGrowthBytes / 1e6), ok ? "ok" : "GREW")
      << std::endl;
  return ok ? 0 : 1;
}

}  // namespace torvane::app
