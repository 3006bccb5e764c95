#pragma once
#include "engine/core/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {
class Rigidbody;
}

namespace torvane::game {

/// The game's additions to a vehicle, on the same object as the vehicle package's controller
/// and its physics body: the drag operations that bring the vehicle to a halt, two camera hooks
/// and the dashboard brake handlers. Every vehicle of a level scene carries one.
class PlayerVehicleHooks : public engine::Component {
 public:
  /// The vehicle created last; set at creation. The HUD, the outcome and the lucky boxes treat
  /// it as the player's vehicle.
  static inline engine::ClassInstance<PlayerVehicleHooks> instsnce;

  /// Drag target and rate of the one-step drag raise.
  float tarDrag = 0;
  float dragIncreaseSpeed = 0;
  /// Drag ceiling and growth per second of the gradual drag raise.
  float maxDragnew = 0;
  float increseratio = 0;

  void Awake() override;

  /// One step toward tarDrag (not a routine); switches the driving camera's mode and copies the
  /// new drag onto the vehicle of the menu's current slot.
  void IncreaseDragStep();
  /// Raises the drag every frame until it reaches maxDragnew.
  engine::Routine IncreaseDrag();
  /// Drag back to the driving value 0.01.
  void DeceareDrag();
  /// 1: braking drag 1; 0: driving drag 0.01; other values change nothing.
  void AddingBrake(int a);
  /// After `delay` seconds of scaled time, sets the chase camera's auto-reverse flag.
  engine::Routine ExecuteAfterDelay(float delay);
  /// The chase camera back to its normal field of view after a cutscene.
  void DefaultCamera();
  /// Dashboard brake button pressed: driving drag on the player vehicle and control given back.
  void OnBreakDown();
  /// Dashboard brake button released: braking drag on the player vehicle.
  void OnBreakUp();

  /// The vehicle's speed in km/h along its heading.
  void SetSpeed(float kmh);
  /// The physics body on this object, or null.
  engine::Rigidbody* Body() const;

  static void Register(engine::TypeBuilder<PlayerVehicleHooks>& t);

 private:
  // Reflected forms of the routines: they start them on this vehicle.
  void StartIncreaseDrag();
  void StartExecuteAfterDelay(float delay);
};

}  // namespace torvane::game
