// The vehicle as a component: drivers, hooks, nitrous, crashes, sounds and reflection. The Bullet
// side (the raycast vehicle and the drive) is in vehicle_controller_drive.cpp.
#include "platform/vehicles/vehicle_controller.h"

#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/log/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/world.h"
#include "platform/vehicles/player_controls.h"
#include "platform/vehicles/vehicle_wheel.h"

namespace torvane::platform {

using namespace torvane::engine;

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kGravity = 9.81f;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kMaxDamage = 100;
constexpr float kMaxReserve = 100;
// The boost rule: both pedals nearly full and something left to burn.
constexpr float kBoostInput = 0.8f;
// The reserve must be above this for a boost, so boosting stops with about 5 left, not at zero. At
// the default use of 25 a second, a full reserve lasts about 3.8 s.
constexpr float kMinReserve = 5;
constexpr float kRefillDivisor = 1.5f;
constexpr int kSparksPerCrash = 12;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// Reports a sound clip that is not registered once per run, not once per car.
engine::RunValue<std::set<std::string, std::less<>>> g_reportedClips;

void ReportSilentClip(const AudioSource& s) {
  // The set is keyed by clip name, so a second source asking for the same missing clip adds
  // nothing and returns without logging.
  if (!g_reportedClips.value().insert(s.clip).second) return;
  Log::Warningf("vehicle sound {}: no audio clip named '{}' is registered; vehicles using it stay silent",
                s.gameObject()->Path(), s.clip);
}

}  // namespace

void VehicleController::SetNitrousReserve(float reserve) {
  // NaN has to be caught first: clamp would pass it through, and every later sum and comparison on
  // the reserve would then fail.
  nitrousReserve_ = std::isnan(reserve) ? 0.0f : std::clamp(reserve, 0.0f, kMaxReserve);
}

// Awake fills body_; until then, or when the reference is empty, the component is looked up on
// each call. The result is null on an object without a Rigidbody, so callers check it.
Rigidbody* VehicleController::body() const { return body_ ? body_.get() : GetComponent<Rigidbody>(); }

float VehicleController::speedKmh() const {
  const Rigidbody* rb = body();
  return rb ? rb->speed() * kKmhPerMs : 0.0f;
}

void VehicleController::SetSpeedKmh(float kmh) {
  Rigidbody* rb = body();
  if (!rb) {
    Log::Errorf("VehicleController on {}: no Rigidbody to set the speed of", gameObject()->Path());
    return;
  }
  // Replaces the whole velocity, so any sideways slide or fall is lost too. 36 km/h becomes 10 m/s
  // along the heading; a negative value rolls the car backwards and leaves the gear direction as
  // it was.
  rb->SetVelocity(transform().forward() * (kmh / kKmhPerMs));
}

float VehicleController::forwardSpeedKmh() const {
  const Rigidbody* rb = body();
  // The dot product keeps only the motion along the heading, so a car sliding purely sideways
  // reads 0 here while speedKmh still reports its speed.
  return rb ? glm::dot(rb->velocity(), transform().forward()) * kKmhPerMs : 0.0f;
}

void VehicleController::SetGearDirection(int direction) {
  if (direction != 1 && direction != -1) {
    Log::Errorf("VehicleController on {}: gear direction {} is neither 1 nor -1; keeping {}", gameObject()->Path(), direction,
                direction_);
    return;
  }
  direction_ = direction;
}

float VehicleController::drag() const {
  const Rigidbody* rb = body();
  return rb ? rb->drag : 0.0f;
}

void VehicleController::SetDrag(float d) {
  if (Rigidbody* rb = body()) rb->drag = d;
}

int VehicleController::wheelsOnGround() const {
  int n = 0;
  for (const auto& w : wheels_) n += w && w->grounded();
  return n;
}

void VehicleController::HoldInput(const VehicleInput& in) {
  heldInput_ = in.Clamped();
  held_ = true;
}

void VehicleController::ReleaseInput() { held_ = false; }

void VehicleController::SetDriverInput(const VehicleInput& in) {
  // The input stays in force between calls: a driver that stops calling leaves its last pedals
  // applied until ClearDriverInput.
  driverInput_ = in.Clamped();
  driven_ = true;
}

void VehicleController::ClearDriverInput() { driven_ = false; }

VehicleInput VehicleController::ChooseInput() const {
  // Comes before the held input, so switching control off silences scenarios and drivers as well
  // as the player.
  if (!controlEnabled) return {};
  if (held_) return heldInput_;
  if (driven_) return driverInput_;
  if (playerInput) return player_;
  return {};
}

void VehicleController::Awake() {
  body_ = GetComponent<Rigidbody>();
  if (!body_) Log::Errorf("VehicleController on {}: the object has no Rigidbody; the vehicle cannot drive", gameObject()->Path());
  // The wheels are mounted where the scene put them.
  const Transform& root = transform();
  // Undoing the root's rotation expresses each wheel in the chassis frame, so the mounts come out
  // the same wherever the car stands and whichever way it faces.
  const Quat inverse = glm::inverse(root.rotation());
  for (VehicleWheel* w : gameObject()->GetComponentsInChildren<VehicleWheel>(true)) {
    // A wheel is measured once; one already mounted keeps its first mount point and rest rotation,
    // whatever its pose is now.
    if (!w->mounted_) {
      w->mount_ = inverse * (w->transform().position() - root.position());
      w->restRotation_ = inverse * w->transform().rotation();
      w->mounted_ = true;
    }
    wheels_.emplace_back(w);
  }
  if (wheels_.empty()) Log::Errorf("VehicleController on {}: no VehicleWheel below the object; the vehicle cannot drive", gameObject()->Path());
  float steered = 0, fixed = 0;
  int nSteered = 0, nFixed = 0;
  for (const auto& w : wheels_) {
    (w->steered ? steered : fixed) += w->mountPoint().z;
    ++(w->steered ? nSteered : nFixed);
  }
  // Distance between the mean z of the steered wheels and that of the others: 1.3 and -1.3 give
  // 2.6. Without both groups a mean would divide by zero, so the default stays. The floor of 0.5
  // keeps the steering angles derived from it above zero.
  if (nSteered > 0 && nFixed > 0) wheelbase_ = std::max(0.5f, std::fabs(steered / nSteered - fixed / nFixed));
}

float VehicleController::steerLock(float forwardSpeed) const {
  const float speedShare = std::clamp(std::fabs(forwardSpeed) * kKmhPerMs / std::max(1.0f, maxSpeedKmh), 0.0f, 1.0f);
  // Linear between the two angles: with the defaults, 80 of 160 km/h gives 35 - 25 * 0.5 = 22.5
  // degrees. Rolling backwards counts the same as forwards.
  const float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedShare;
  // No more lock than the tyres can carry: past it the front slides and the car ploughs on.
  const float v2 = forwardSpeed * forwardSpeed;
  // Near a standstill the division by v2 below would blow up, and grip sets no limit there anyway.
  if (v2 < 1e-3f || !(frictionSlip > 0)) return lock;
  // The tightest circle the grip holds has radius v2 / (grip * g), and atan(wheelbase / radius) is
  // the wheel angle that follows it. With the defaults at 30 m/s that is about 9.7 degrees, well
  // under the 18 the speed rule allows.
  const float gripLock = std::atan(wheelbase_ * frictionSlip * kGravity / v2) * kRadToDeg;
  return std::min(lock, gripLock);
}

float VehicleController::playerSteerShare(float forwardSpeed) const {
  const float lock = steerLock(forwardSpeed);
  const float v2 = forwardSpeed * forwardSpeed;
  // A share of 1 hands the player the full lock; setting playerCornerG to 0 therefore turns the
  // player's limit off.
  if (!(lock > 0) || !(playerCornerG > 0) || v2 < 1e-3f) return 1;
  // The wheel angle of a circle of v^2 / a at this wheelbase.
  // At speed a corner of playerCornerG turns the heading too slowly to put right what a tap put
  // wrong, so the player may always turn at playerTurnRate, grip allowing (steerLock).
  const float sideways = std::max(playerCornerG * kGravity, playerTurnRate / kRadToDeg * std::sqrt(v2));
  // Turning the heading at w rad/s takes w * v of sideways acceleration, so with the defaults the
  // turn rate takes over from playerCornerG above roughly 92 km/h. At 60 km/h the angle is about
  // 2.6 degrees of a 25.6 degree lock, a share near 0.1.
  const float wanted = std::atan(wheelbase_ * sideways / v2) * kRadToDeg;
  return std::clamp(wanted / lock, 0.0f, 1.0f);
}

void VehicleController::Update() {
  frameHooks_.Invoke();
  if (playerInput) {
    const PlayerControls::Reading r = PlayerControls::Read();
    player_ = r.input;
    const float pressed = pressedSteer_.Advance(r.pressedSteer, static_cast<float>(Time::deltaTime()));
    // Ramped key steering and the direct steering are summed and clamped before scaling, so using
    // both together cannot exceed the player's share.
    player_.steer = std::clamp(r.input.steer + pressed, -1.0f, 1.0f) * playerSteerShare(forwardSpeedKmh() / kKmhPerMs);
  }
  // Asleep, the car stands where its wheels and sounds were last set; nothing to do until it wakes
  // or is moved, or a sound it should play stopped.
  const bool asleep = ChassisAsleep();
  // Hooks and player input have already run, so they keep working on a resting car. The first
  // frame asleep still places the wheels once, because restingPlaced_ is set only after that.
  if (asleep && restingPlaced_ && transform().changeCount() == restingCount_ && LoopsPlaying()) return;
  PlaceWheels();
  UpdateAudio();
  restingPlaced_ = asleep;
  // Read after PlaceWheels, so only a later change to the car's transform makes the counts differ
  // and forces a new placement.
  restingCount_ = transform().changeCount();
}

bool VehicleController::LoopsPlaying() const {
  // A source that is disabled or lacks a registered clip does not count as stopped; otherwise it
  // would keep a sleeping car updating every frame.
  for (const auto* ref : {&engineSound, &windSound, &brakeSound})
    if (const AudioSource* s = ref->get(); s && s->isActiveAndEnabled() && !s->isPlaying() && AudioClips::Find(s->clip))
      return false;
  return true;
}

void VehicleController::NitrousStepRun(double dt) {
  const float step = static_cast<float>(dt);
  // Judged on the reserve before this step's use is taken off.
  boosting_ = boostInput >= kBoostInput && throttleInput >= kBoostInput && nitrousReserve_ > kMinReserve;
  if (boosting_) {
    SetNitrousReserve(nitrousReserve_ - nitrousConsumption * step);
    nitrousRegenTimer = 0;
  } else {
    // The timer is tested before this step is added, and any boost resets it to 0. With the
    // defaults the refill runs at 25 / 1.5, about 16.7 a second.
    if (nitrousReserve_ < kMaxReserve && nitrousRegenTimer > nitrousRegenDelay)
      SetNitrousReserve(nitrousReserve_ + nitrousConsumption / kRefillDivisor * step);
    nitrousRegenTimer += step;
  }
  nitrousHooks_.Invoke(NitrousStep{boosting_, dt});
}

void VehicleController::OnTriggerEnter(Collider& other) { triggerHooks_.Invoke(other); }

void VehicleController::OnCollisionEnter(const Collision& c) {
  // Runs ahead of the speed test, so hooks also hear gentle contacts, and they see damage and
  // crashCount as they were before this one.
  contactHooks_.Invoke(c);
  // the other side's velocity toward us along the normal that points at us
  const float approach = glm::dot(c.relativeVelocity, c.normal);
  // Written as a negation so that a NaN approach is turned away along with slow and separating
  // contacts.
  if (!(approach >= crashSpeed)) return;
  ++crashCount_;
  // With the defaults a 10 m/s hit adds 15. Damage stops at its cap while crashCount_ goes on
  // rising.
  damage = std::min(kMaxDamage, damage + approach * damagePerSpeed);
  if (AudioSource* s = crashSound.get(); s && s->isActiveAndEnabled() && AudioClips::Find(s->clip)) {
    s->SetVolume(Clamp01(approach / 15.0f));
    s->Play();
  }
  if (ParticleSystem* sparks = crashSparks.get(); sparks && sparks->isActiveAndEnabled()) {
    sparks->transform().SetPosition(c.point);
    sparks->Emit(kSparksPerCrash);
  }
}

void VehicleController::UpdateAudio() {
  const float speed = Clamp01(speedKmh() / std::max(1.0f, maxSpeedKmh));
  // In reverse the pedals swap roles: the brake pedal drives the car and the gas pedal slows it,
  // so the engine and brake sounds follow the gear direction.
  const float pedal = direction_ > 0 ? throttleInput : brakeInput;
  const bool braking = (direction_ > 0 ? brakeInput : throttleInput) > 0.3f || handbrakeInput;
  struct Loop {
    AudioSource* source;
    float volume;
    float pitch;
  };
  // Quiet loops are turned down to volume 0 rather than stopped, since LoopsPlaying would take a
  // stopped one as a reason to update. Wind grows with the square of speed: half of top speed
  // gives a quarter of the volume.
  const Loop loops[] = {
      {engineSound.get(), 0.35f + 0.65f * pedal, 0.7f + 1.3f * speed + 0.2f * pedal},
      {windSound.get(), speed * speed, 1},
      {brakeSound.get(), braking && speedKmh() > 10 ? 0.8f : 0.0f, 1},
  };
  for (unsigned i = 0; i < 3; ++i) {
    AudioSource* s = loops[i].source;
    if (!s || !s->isActiveAndEnabled()) continue;
    // Also restarts a loop that something else stopped.
    if (!s->isPlaying()) {
      if (s->clip.empty() || !AudioClips::Find(s->clip)) {
        ReportSilentClip(*s);
        continue;
      }
      s->loop = true;
      s->Play();
    }
    s->SetVolume(loops[i].volume);
    s->SetPitch(loops[i].pitch);
  }
}

void VehicleController::Register(TypeBuilder<VehicleController>& t) {
  using V = VehicleController;
  // Property entries go through their setters, so a reserve set by name is still clamped and a bad
  // gear direction still refused; Field entries expose the member itself, with no such check.
  t.Field("engineForce", &V::engineForce)
      .Field("brakeForce", &V::brakeForce)
      .Field("handbrakeForce", &V::handbrakeForce)
      .Field("engineBraking", &V::engineBraking)
      .Field("maxSpeedKmh", &V::maxSpeedKmh)
      .Field("maxReverseSpeedKmh", &V::maxReverseSpeedKmh)
      .Field("maxSteerAngle", &V::maxSteerAngle)
      .Field("highSpeedSteerAngle", &V::highSpeedSteerAngle)
      .Field("steerSpeed", &V::steerSpeed)
      .Field("playerCornerG", &V::playerCornerG)
      .Field("playerTurnRate", &V::playerTurnRate)
      .Field("suspensionStiffness", &V::suspensionStiffness)
      .Field("suspensionCompression", &V::suspensionCompression)
      .Field("suspensionDamping", &V::suspensionDamping)
      .Field("frictionSlip", &V::frictionSlip)
      .Field("handbrakeGrip", &V::handbrakeGrip)
      .Field("rollInfluence", &V::rollInfluence)
      .Field("controlEnabled", &V::controlEnabled)
      .Field("playerInput", &V::playerInput)
      .Field("nitrousEnabled", &V::nitrousEnabled)
      .Property("nitrousReserve", &V::nitrousReserve, &V::SetNitrousReserve)
      .Field("nitrousConsumption", &V::nitrousConsumption)
      .Field("nitrousRegenTimer", &V::nitrousRegenTimer)
      .Field("nitrousRegenDelay", &V::nitrousRegenDelay)
      .Field("nitrousForceMultiplier", &V::nitrousForceMultiplier)
      .Field("nitrousSpeedBonusKmh", &V::nitrousSpeedBonusKmh)
      .Field("throttleInput", &V::throttleInput)
      .Field("brakeInput", &V::brakeInput)
      .Field("steerInput", &V::steerInput)
      .Field("boostInput", &V::boostInput)
      .Field("handbrakeInput", &V::handbrakeInput)
      .Field("damage", &V::damage)
      .Field("crashSpeed", &V::crashSpeed)
      .Field("damagePerSpeed", &V::damagePerSpeed)
      .Field("engineSound", &V::engineSound)
      .Field("windSound", &V::windSound)
      .Field("brakeSound", &V::brakeSound)
      .Field("crashSound", &V::crashSound)
      .Field("crashSparks", &V::crashSparks)
      .Property("speedKmh", &V::speedKmh, &V::SetSpeedKmh)
      .Property("gearDirection", &V::gearDirection, &V::SetGearDirection)
      .Property("bodyDrag", &V::drag, &V::SetDrag)
      .Op("ReleaseInput", &V::ReleaseInput);
}

namespace {
}

}  // namespace torvane::platform
