#pragma once
// The game's own scene files in a world with physics and navigation, for the tests that drive
// the player's car through the physics (the test run around every test supplies the store and
// the outside world's doubles).
#include <string>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/terrain.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"

namespace torvane::real_scenes {

inline engine::GameObject* FindPath(const std::string& path) {
  engine::GameObject* found = nullptr;
  engine::World::Current().ForEachObject([&](engine::GameObject& o) {
    if (o.activeInHierarchy() && o.Path() == path) found = &o;
    return found == nullptr;
  });
  return found;
}

/// The object at `path`, active or not.
inline engine::GameObject* FindAnyPath(const std::string& path) {
  engine::GameObject* found = nullptr;
  engine::World::Current().ForEachObject([&](engine::GameObject& o) {
    if (o.Path() == path) found = &o;
    return found == nullptr;
  });
  return found;
}

/// The terrain's height below a point (0 without one).
inline float GroundAt(engine::Vec3 p) {
  engine::GameObject* ground = FindAnyPath("/Ground");
  const auto* terrain = ground ? ground->GetComponent<engine::Terrain>() : nullptr;
  if (!terrain) return 0;
  const engine::Vec3 centre = ground->transform().position();
  return terrain->HeightAt(p.x - centre.x, p.z - centre.z) + centre.y;
}

struct RealScenes {
  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
  RealScenes() {
    engine::Log::SetEchoToStderr(false);
    engine::PhysicsWorld::Install(world);
    engine::NavMeshWorld::Install(world);
    world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
    world.SetSceneSource(files.Source());
  }

  /// An established player enters career level `index` from the level list with it as the frontier.
  void EnterCareer(int index, const char* scene) {
    using engine::PlayerPrefs;
    PlayerPrefs::SetInt("GameSession", 3);
    PlayerPrefs::SetInt("LevelCount", index);
    PlayerPrefs::SetInt("PlayingPlayedLevel", index);
    PlayerPrefs::SetInt("CurrentSelectedLevel", index);
    PlayerPrefs::SetInt("FromMenu", 1);
    PlayerPrefs::SetInt("FreeMode", 0);
    PlayerPrefs::SetInt("SelectedCar", 0);
    world.LoadScene(scene);
    world.RunFrame(engine::World::kFixedDeltaTime);
  }

  void Run(double seconds) {
    for (double t = 0; t < seconds; t += engine::World::kFixedDeltaTime) world.RunFrame(engine::World::kFixedDeltaTime);
  }
};

/// The player's car: the active vehicle the player's controls drive.
inline platform::VehicleController* PlayerCar() {
  platform::VehicleController* car = nullptr;
  for (platform::VehicleController* v : engine::FindObjectsOfType<platform::VehicleController>())
    if (v->playerInput && !v->GetComponent<platform::VehicleAiDriver>()) car = v;
  return car;
}

/// "MissionNN" for a career level index.
inline std::string MissionRoot(int index) {
  return "/Missions/Mission" + std::string(index < 10 ? "0" : "") + std::to_string(index);
}

}  // namespace torvane::real_scenes
