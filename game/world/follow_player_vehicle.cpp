/*
 * Copies the player vehicle's position onto this object, once on Awake and again on every
 * LateUpdate.
 */
#include "game/world/follow_player_vehicle.h"

#include "engine/reflect/type_builder.h"

#include "game/world/player_vehicle_hooks.h"

namespace torvane::game {

void FollowPlayerVehicle::Awake() { Follow(); }
void FollowPlayerVehicle::LateUpdate() { Follow(); }

// Rotation is not copied. Without a live vehicle the object stays at its last position.
void FollowPlayerVehicle::Follow() {
  if (PlayerVehicleHooks* vehicle = PlayerVehicleHooks::instsnce.get())
    transform().SetPosition(vehicle->transform().position());
}

void FollowPlayerVehicle::Register(engine::TypeBuilder<FollowPlayerVehicle>&) {}

}  // namespace torvane::game
