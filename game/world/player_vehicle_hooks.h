#pragma once
#include <cstdint>

#include "engine/core/run_value.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {
class Rigidbody;
struct Collision;
}  // namespace torvane::engine
namespace torvane::platform {
class VehicleController;
}

namespace torvane::game {

/// The game's additions to a vehicle, on the same object as the vehicle package's controller
/// and its physics body: the mission rules of tagged triggers and solid objects, the per-frame
/// rules (reverse camera, nitrous button, speed bomb), the nitrous read-out of the HUD, the drag
/// operations that bring the vehicle to a halt, two camera hooks and the dashboard brake
/// handlers. Every vehicle of a level scene that takes part in a mission carries one, AI racers
/// included.
class PlayerVehicleHooks : public engine::Component {
 public:
  /// The vehicle created last; set at creation. The HUD, the outcome and the lucky boxes treat
  /// it as the player's vehicle, so a vehicle driven by an AI (its controller reads no player
  /// input) does not take it.
  static inline engine::ClassInstance<PlayerVehicleHooks> instsnce;

  /// Drag target and rate of the one-step drag raise.
  float tarDrag = 0;
  float dragIncreaseSpeed = 0;
  /// Drag ceiling and growth per second of the gradual drag raise.
  float maxDragnew = 0;
  float increseratio = 0;
  /// Plays while the player boosts; optional.
  engine::Ref<engine::AudioSource> nitrousSound;

  void Awake() override;

  /// The rules of a trigger volume this vehicle drove into, by the volume's tag.
  void TriggerRules(engine::GameObject& other);
  /// The rules of a solid object this vehicle started touching, by its tag.
  void ContactRules(engine::GameObject& other);
  /// Reverse camera, nitrous button and speed bomb; each frame before the vehicle's own logic.
  void FrameRules();
  /// The HUD's nitrous read-out, inside the vehicle's nitrous step.
  void NitrousReadout(bool boosting);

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
  platform::VehicleController* Vehicle() const;

  static void Register(engine::TypeBuilder<PlayerVehicleHooks>& t);

 private:
  /// The vehicle's colliders (its body and its "Player" shell) each report the same trigger or
  /// solid object in a physics step; the rules count it once per step and frame.
  struct LastTouch {
    engine::ObjectId other{};
    double step = -1;
    std::int64_t frame = -1;
    bool Repeats(const engine::GameObject& o);
  };
  LastTouch lastTrigger_, lastContact_;

  // Reflected forms of the routines: they start them on this vehicle.
  void StartIncreaseDrag();
  void StartExecuteAfterDelay(float delay);
};

}  // namespace torvane::game
