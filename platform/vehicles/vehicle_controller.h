#pragma once
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "platform/vehicles/hook_list.h"
#include "platform/vehicles/player_controls.h"
#include "platform/vehicles/vehicle_input.h"

namespace torvane::engine {
class AudioSource;
class ParticleSystem;
class PhysicsWorld;
class Rigidbody;
class World;
}  // namespace torvane::engine

namespace torvane::platform {

class VehicleWheel;
struct VehicleSim;

/// A drivable car: the Rigidbody on its object is the chassis of a raycast vehicle whose wheels
/// are the VehicleWheel objects below it. Each fixed step it reads one VehicleInput — held by a
/// scenario, else set by a driver (the AI), else the player's controls when playerInput is set —
/// and turns it into engine force, brakes, handbrake and steering. The brake pedal held at a
/// standstill selects reverse (gear direction −1), the gas pedal selects forward again.
///
/// Resting: a car whose input asks for nothing (handbrake aside) falls asleep once it has stood
/// still for a while and then costs no wheel rays; pedals, steering, a hit or a move from code wake it.
///
/// Crash handling: a contact whose approach speed reaches crashSpeed adds damage, plays the crash
/// sound and emits the sparks. Sounds live on the "All Audio Sources" child group (engine, wind,
/// brake and crash sources); a source that is switched off or has no registered clip stays silent.
///
/// Companion components on the same object extend it through hooks, each dropped once its owner is
/// destroyed: a per-frame hook before the vehicle's own input and drive logic, a hook inside the
/// nitrous step, and trigger-enter and contact-enter hooks that run before the crash handling.
/// (Physics also delivers OnTriggerEnter / OnCollisionEnter to every component of the object; use
/// the hooks when a rule must run before the vehicle's own handling.)
class VehicleController : public engine::Component {
 public:
  VehicleController();
  ~VehicleController() override;

  // --- engine, brakes and steering ---------------------------------------------------------
  /// Newtons at full throttle, shared by the powered wheels.
  float engineForce = 9000;
  /// Newtons per wheel at full brake pedal.
  float brakeForce = 3500;
  /// Newtons per handbrake wheel.
  float handbrakeForce = 6000;
  /// Newtons per wheel that slow a rolling car when neither pedal is pressed.
  float engineBraking = 120;
  float maxSpeedKmh = 160;
  float maxReverseSpeedKmh = 40;
  /// Steering lock in degrees at a standstill and at top speed.
  float maxSteerAngle = 35;
  float highSpeedSteerAngle = 10;
  /// Full locks per second the wheels turn toward the steering input.
  float steerSpeed = 3;
  /// The player's controls at speed: full steering asks for a corner of this many g of sideways
  /// acceleration (the lock the player gets shrinks with the square of the speed), so a key held
  /// at 60 km/h follows a bend rather than spinning the car. Drivers and scenarios get the lock.
  float playerCornerG = 0.5f;
  /// ... but never less than this turn of the heading, in degrees a second: at motorway speeds a
  /// corner of playerCornerG alone takes seconds to correct a line.
  float playerTurnRate = 11;

  // --- suspension and grip ----------------------------------------------------------------
  /// Spring per unit of chassis mass.
  float suspensionStiffness = 40;
  float suspensionCompression = 2.4f;
  float suspensionDamping = 3.4f;
  /// Tyre grip: the largest friction impulse per unit of load.
  float frictionSlip = 6;
  /// Share of grip left on the handbrake wheels while the handbrake is on.
  float handbrakeGrip = 0.5f;
  /// 0 keeps the chassis from rolling in corners, 1 lets the tyre forces roll it fully.
  float rollInfluence = 0.1f;

  // --- who drives -------------------------------------------------------------------------
  /// Inputs reach the wheels only while set; cleared, the car coasts.
  bool controlEnabled = true;
  /// Reads the player's controls when no scenario holds inputs and no driver drives it.
  bool playerInput = true;

  // --- nitrous ----------------------------------------------------------------------------
  /// The nitrous step runs only while set.
  bool nitrousEnabled = true;
  /// Reserve used per second of boost; it refills at a third less once nitrousRegenDelay has passed.
  float nitrousConsumption = 25;
  /// Seconds without boost, counted by the nitrous step.
  float nitrousRegenTimer = 0;
  float nitrousRegenDelay = 3;
  /// Engine force factor and extra top speed while boosting.
  float nitrousForceMultiplier = 1.6f;
  float nitrousSpeedBonusKmh = 30;
  /// 0..100.
  float nitrousReserve() const { return nitrousReserve_; }
  void SetNitrousReserve(float reserve);
  /// Boosting in the last nitrous step.
  bool nitrousActive() const { return boosting_; }

  // --- the input read in the last fixed step ----------------------------------------------
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;
  float boostInput = 0;
  bool handbrakeInput = false;

  // --- crashes ----------------------------------------------------------------------------
  /// 0..100, grows with every crash.
  float damage = 0;
  /// Approach speed in m/s from which a contact is a crash.
  float crashSpeed = 3;
  /// Damage per m/s of approach speed.
  float damagePerSpeed = 1.5f;
  engine::Ref<engine::AudioSource> engineSound;
  engine::Ref<engine::AudioSource> windSound;
  engine::Ref<engine::AudioSource> brakeSound;
  engine::Ref<engine::AudioSource> crashSound;
  engine::Ref<engine::ParticleSystem> crashSparks;
  int crashCount() const { return crashCount_; }

  // --- state ------------------------------------------------------------------------------
  /// Body speed × 3.6.
  float speedKmh() const;
  /// Sets the body's velocity to this speed along the car's forward axis.
  void SetSpeedKmh(float kmh);
  /// Speed along the forward axis, negative when rolling backwards.
  float forwardSpeedKmh() const;
  /// 1 forward, −1 reverse.
  int gearDirection() const { return direction_; }
  /// 1 or −1; other values are refused with a log line.
  void SetGearDirection(int direction);
  /// The chassis body's drag (see Rigidbody::drag); 0 without a body.
  float drag() const;
  void SetDrag(float drag);
  engine::Rigidbody* body() const;
  const std::vector<engine::Ref<VehicleWheel>>& wheels() const { return wheels_; }
  int wheelsOnGround() const;
  /// The input read in the last fixed step.
  const VehicleInput& input() const { return input_; }
  /// Degrees the steered wheels may turn at this speed (m/s along the heading).
  float steerLock(float forwardSpeed) const;
  /// The share of that lock the player's full steering asks for at this speed, 0..1.
  float playerSteerShare(float forwardSpeed) const;
  /// Metres between the steered and the other wheels.
  float wheelbase() const { return wheelbase_; }

  // --- drivers ----------------------------------------------------------------------------
  /// Inputs a scenario holds until the next HoldInput or ReleaseInput; they win over the rest.
  void HoldInput(const VehicleInput& input);
  void ReleaseInput();
  bool inputHeld() const { return held_; }
  /// Inputs of a driver such as the AI, used until ClearDriverInput.
  void SetDriverInput(const VehicleInput& input);
  void ClearDriverInput();

  // --- hooks for companion components -----------------------------------------------------
  struct NitrousStep {
    /// Boost and throttle both at least 0.8 with more than 5 in reserve: the reserve fell.
    bool boosting;
    /// The fixed step, seconds.
    double dt;
  };
  int AddFrameHook(const engine::Component& owner, std::function<void()> fn) { return frameHooks_.Add(owner, std::move(fn)); }
  void RemoveFrameHook(int id) { frameHooks_.Remove(id); }
  /// Runs in each nitrous step after the reserve and timer were updated.
  int AddNitrousHook(const engine::Component& owner, std::function<void(const NitrousStep&)> fn) {
    return nitrousHooks_.Add(owner, std::move(fn));
  }
  void RemoveNitrousHook(int id) { nitrousHooks_.Remove(id); }
  int AddTriggerHook(const engine::Component& owner, std::function<void(engine::Collider&)> fn) {
    return triggerHooks_.Add(owner, std::move(fn));
  }
  void RemoveTriggerHook(int id) { triggerHooks_.Remove(id); }
  int AddContactHook(const engine::Component& owner, std::function<void(const engine::Collision&)> fn) {
    return contactHooks_.Add(owner, std::move(fn));
  }
  void RemoveContactHook(int id) { contactHooks_.Remove(id); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Register(engine::TypeBuilder<VehicleController>& t);

 private:
  friend struct VehicleSim;
  /// One fixed step, run by the physics just before it steps.
  void Step(double dt);
  void NitrousStepRun(double dt);
  void UpdateAudio();
  /// Whether every loop sound that should play does.
  bool LoopsPlaying() const;
  void PlaceWheels();
  /// Whether the chassis sleeps in Bullet.
  bool ChassisAsleep() const;
  void Detach();
  VehicleInput ChooseInput() const;

  std::unique_ptr<VehicleSim> sim_;
  /// The wheels and sounds were set with the chassis asleep, at this change count of the car's transform.
  bool restingPlaced_ = false;
  std::uint64_t restingCount_ = 0;
  engine::Ref<engine::Rigidbody> body_;
  std::vector<engine::Ref<VehicleWheel>> wheels_;
  engine::World* world_ = nullptr;
  engine::PhysicsWorld* physics_ = nullptr;
  int preStepId_ = 0;
  int removedId_ = 0;

  VehicleInput input_;
  VehicleInput player_;
  SteeringRamp pressedSteer_;
  float wheelbase_ = 2.6f;
  VehicleInput heldInput_;
  VehicleInput driverInput_;
  bool held_ = false;
  bool driven_ = false;
  int direction_ = 1;
  float nitrousReserve_ = 100;
  bool boosting_ = false;
  int crashCount_ = 0;

  HookList<> frameHooks_;
  HookList<const NitrousStep&> nitrousHooks_;
  HookList<engine::Collider&> triggerHooks_;
  HookList<const engine::Collision&> contactHooks_;
};

}  // namespace torvane::platform
