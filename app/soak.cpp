#include "app/soak.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/world.h"
#include "game/foundation/career_levels.h"
#include "platform/vehicles/vehicle_controller.h"

// Under AddressSanitizer malloc's own statistics stay empty; its allocator counts instead.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace torvane::app {
namespace {

using namespace torvane::engine;

std::size_t LiveHeapBytes() {
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  return mallinfo2().uordblks;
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

/// The component types an autopilot of the player's vehicle would register under.
const TypeInfo* AutopilotType() {
  for (const TypeInfo* t : TypeRegistry::Get().All()) {
    std::string name = t->name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name.find("autopilot") != std::string::npos && t->create) return t;
  }
  return nullptr;
}

/// The player's vehicle, as the gameplay controller holds it; null outside a level.
platform::VehicleController* PlayerVehicle() {
  const TypeInfo* gpc = TypeRegistry::Get().Find("GamePlayController");
  if (!gpc) return nullptr;
  Component* controller = gpc->instance ? gpc->instance() : nullptr;
  const FieldInfo* f = controller ? controller->type()->FindField("opencar") : nullptr;
  if (!f) return nullptr;
  const Value v = f->get(*controller);
  if (!v.is<RefValue>()) return nullptr;
  Object* o = Object::Resolve(v.as<RefValue>().id);
  auto* go = dynamic_cast<GameObject*>(o);
  if (!go) go = dynamic_cast<Component*>(o) ? static_cast<Component*>(o)->gameObject() : nullptr;
  for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (auto* v2 = t->gameObject().GetComponent<platform::VehicleController>()) return v2;
  return nullptr;
}

}  // namespace

int RunSoak(HostOptions options, const SoakOptions& soak, std::ostream& out) {
  options.scripted = true;
  options.dataDir.reset();
  options.store.reset();
  GameHost host(options);
  host.Boot(soak.frameTime);
  const std::vector<Visit> visits = Round();
  const TypeInfo* autopilot = AutopilotType();
  // At least two rounds, so that the first warms every cache; a visit lasts at most 10 s of game time.
  const double perVisit = std::min(10.0, soak.gameSeconds / (2.0 * static_cast<double>(visits.size())));
  const int rounds = std::max(2, static_cast<int>(std::ceil(soak.gameSeconds / (perVisit * static_cast<double>(visits.size())))));
  int loads = 0, missions = 0, driven = 0;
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
      for (double t = 0; t < perVisit; t += soak.frameTime) {
        host.world().SetTimeScale(1);  // a pause or a popup must not stop the clock of the soak
        if (platform::VehicleController* car = PlayerVehicle()) {
          if (autopilot) {
            if (!car->gameObject()->GetComponent(*autopilot)) car->gameObject()->AddComponent(*autopilot);
          } else {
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
      malloc_trim(0);
      heapAfterFirst = LiveHeapBytes();
    }
  }
  malloc_trim(0);
  const std::size_t heapAtEnd = LiveHeapBytes();
  const double growth = static_cast<double>(heapAtEnd) - static_cast<double>(heapAfterFirst);
  const bool ok = growth <= soak.allowedGrowthBytes;
  out << fmt::format(
             "soak: {} round(s), {} scene load(s), {} mission(s) started, {} driven by {}, {:.0f} s of game time; "
             "live heap {:.2f} MB after the first round, {:.2f} MB at the end ({:+.2f} MB, {} allowed): {}",
             rounds, loads, missions, driven, autopilot ? autopilot->name : std::string("the soak's own input"), played,
             static_cast<double>(heapAfterFirst) / 1e6, static_cast<double>(heapAtEnd) / 1e6, growth / 1e6,
             fmt::format("{:.2f} MB", soak.allowedGrowthBytes / 1e6), ok ? "ok" : "GREW")
      << std::endl;
  return ok ? 0 : 1;
}

}  // namespace torvane::app
