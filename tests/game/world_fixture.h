#pragma once
// The gameplay test scene with the driving-world pieces a test adds: tagged trigger volumes and
// solid objects, extra vehicles (AI racers) and a checkpoint sequence.
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "game/world/checkpoint_handler.h"
#include "game/world/player_vehicle_hooks.h"
#include "tests/game/gameplay_fixture.h"

namespace torvane::game::gameplay_test {

class WorldTest : public GameplayTest {
 protected:
  /// A tagged object with a box collider (a trigger volume unless `solid`).
  static GameObject* Tagged(engine::Tag tag, bool solid = false, const std::string& name = "Tagged") {
    GameObject* o = GameObject::Create(name);
    o->SetTag(tag);
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->SetIsTrigger(!solid);
    return o;
  }

  /// An extra vehicle with the game's hooks: an AI racer unless `playerDriven`.
  static GameObject* Racer(engine::Tag tag, const std::string& name = "Racer", bool playerDriven = false) {
    GameObject* car = GameObject::Create(name);
    car->SetTag(tag);
    car->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
    car->AddComponent<platform::VehicleController>()->playerInput = playerDriven;
    if (!playerDriven) car->AddComponent<platform::VehicleAiDriver>();
    car->AddComponent<PlayerVehicleHooks>();
    return car;
  }

  /// A checkpoint sequence of `count` elements in the scene being built.
  static CheckpointHandler* Sequence(int count) {
    GameObject* root = GameObject::Create("Sequence");
    auto* handler = root->AddComponent<CheckpointHandler>();
    for (int i = 0; i < count; ++i) {
      GameObject* e = GameObject::Create("Element" + std::to_string(i));
      e->transform().SetParent(&root->transform());
      handler->AllcheckPoints.emplace_back(e);
    }
    return handler;
  }

  /// Free roam: the scene runs at once, with no objective panel over it.
  void Roam() {
    PlayerPrefs::SetInt("FreeMode", 1);
    Enter("FreeWorld");
  }

  /// The player's vehicle hooks.
  PlayerVehicleHooks& Player() { return *PlayerVehicleHooks::instsnce; }

  bool Won() const { return level.gpc->missionComplete; }
  /// A loss shows its particles at once.
  bool Lost() const { return Shown(level.gpc->particaleLoss); }
};

}  // namespace torvane::game::gameplay_test
