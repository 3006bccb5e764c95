// The Bullet side of VehicleController: the raycast vehicle on the chassis body, the fixed-step
// drive and the wheels' drawn poses.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/log/log.h"
#include "engine/physics/bullet_access.h"
#include "engine/scene/per_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/vehicle_wheel.h"

namespace torvane::platform {

using namespace torvane::engine;
using bullet::FromBt;
using bullet::ToBt;

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kDegToRad = 0.017453292519943295f;
// Slower than this along the heading counts as standing, where the pedals change gear.
constexpr float kStandstill = 0.8f;
constexpr float kPedalDown = 0.1f;
// Below these (m/s, rad/s) for Bullet's deactivation time, a car nobody drives falls asleep.
constexpr float kSleepSpeed = 0.2f;
constexpr float kSleepSpin = 0.2f;

/// Wheel rays that see solid colliders only: not triggers, not the car itself.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  explicit WheelRaycaster(btDiscreteDynamicsWorld& world) : world_(world) {}
  const btCollisionObject* self = nullptr;

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
      const btCollisionObject* self;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || bullet::IsTrigger(o)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
      }
    } hit(from, to, self);
    world_.rayTest(from, to, hit);
    if (!hit.hasHit()) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btCollisionObject*>(hit.m_collisionObject);
  }

 private:
  btDiscreteDynamicsWorld& world_;
};

}  // namespace

/// The raycast vehicle built on the current chassis body; rebuilt whenever the body is.
struct VehicleSim {
  explicit VehicleSim(btDiscreteDynamicsWorld& world) : raycaster(world) {}
  WheelRaycaster raycaster;  // before the vehicle, which points at it
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  float steerAngle = 0;  // radians, where the steered wheels point now

  void Release() {
    vehicle.reset();
    chassis = nullptr;
    raycaster.self = nullptr;
  }

  void Build(VehicleController& c, btRigidBody& body) {
    Release();
    chassis = &body;
    raycaster.self = &body;
    // Bullet's default thresholds would stop a car that rolls slower than 3 km/h
    body.setSleepingThresholds(kSleepSpeed, kSleepSpin);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = c.suspensionStiffness;
    tuning.m_suspensionCompression = c.suspensionCompression;
    tuning.m_suspensionDamping = c.suspensionDamping;
    tuning.m_frictionSlip = c.frictionSlip;
    // the spring force scales with the chassis mass; leave room for landings
    tuning.m_maxSuspensionForce = 50.0f * c.body()->mass() * 9.81f;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, &body, &raycaster);
    vehicle->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward, as our transforms
    const Vec3 com = c.body()->centerOfMass();
    for (const auto& ref : c.wheels_) {
      VehicleWheel* w = ref.get();
      tuning.m_maxSuspensionTravelCm = w ? w->suspensionRestLength * 100.0f : 30.0f;
      const Vec3 mount = w ? w->mountPoint() : Vec3(0);
      btWheelInfo& info = vehicle->addWheel(ToBt(mount - com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            w ? w->suspensionRestLength : 0.3f, w ? w->radius : 0.35f, tuning,
                                            w && w->steered);
      info.m_rollInfluence = c.rollInfluence;
      // Bullet leaves these unset until the wheel's first ray, and Step and PlaceWheels read them
      // before that: a new wheel carries no load and touches nothing yet.
      info.m_wheelsSuspensionForce = 0;
      info.m_raycastInfo.m_isInContact = false;
    }
    vehicle->resetSuspension();
  }
};

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::OnEnable() {
  world_ = gameObject()->world();
  physics_ = world_ ? PerWorld<PhysicsWorld>::Find(*world_) : nullptr;
  if (!physics_) {
    Log::Errorf("{}: a vehicle needs a world with physics; it will not drive", gameObject()->name());
    world_ = nullptr;
    return;
  }
  if (!sim_) sim_ = std::make_unique<VehicleSim>(bullet::DynamicsWorld(*physics_));
  preStepId_ = physics_->AddPreStepCallback([this](double dt) { Step(dt); });
  removedId_ = bullet::AddBodyRemovedCallback(*physics_, [this](Rigidbody& rb, btRigidBody& b) {
    if (sim_ && sim_->chassis == &b) sim_->Release();
    (void)rb;
  });
}

void VehicleController::OnDisable() { Detach(); }

void VehicleController::Detach() {
  // The simulation may already be gone with its world; then it took our callbacks with it.
  if (physics_ && world_ && PerWorld<PhysicsWorld>::Find(*world_) == physics_) {
    physics_->RemovePreStepCallback(preStepId_);
    bullet::RemoveBodyRemovedCallback(*physics_, removedId_);
  }
  physics_ = nullptr;
  world_ = nullptr;
  if (sim_) sim_->Release();
  boosting_ = false;
  for (const auto& w : wheels_)
    if (w) w->grounded_ = false;
}

void VehicleController::Step(double dt) {
  Rigidbody* rb = body_.get();
  if (!rb || !rb->isActiveAndEnabled() || wheels_.empty()) return;
  btRigidBody* chassis = bullet::Body(*rb);
  if (!chassis) return;
  if (sim_->chassis != chassis || !sim_->vehicle) sim_->Build(*this, *chassis);
  btRaycastVehicle& v = *sim_->vehicle;

  input_ = ChooseInput();
  throttleInput = input_.throttle;
  brakeInput = input_.brake;
  steerInput = input_.steer;
  boostInput = input_.boost;
  handbrakeInput = input_.handbrake;
  if (nitrousEnabled) NitrousStepRun(dt);
  else boosting_ = false;

  // A kinematic chassis (placed by code) is not driven: Bullet's friction solve needs a mass.
  if (chassis->isStaticOrKinematicObject()) return;

  // A car that someone drives never sleeps, even standing against a wall. One that nobody drives
  // may: Bullet puts it to sleep once it has stood still a while, and wakes it when something hits
  // it or code moves it. A sleeping car casts no wheel rays and gets no suspension forces.
  const bool idle = input_.throttle == 0 && input_.brake == 0 && input_.steer == 0 && input_.boost == 0;
  const int activation = chassis->getActivationState();
  if (!idle && activation != DISABLE_DEACTIVATION) {
    chassis->forceActivationState(DISABLE_DEACTIVATION);
  } else if (idle && activation == DISABLE_DEACTIVATION) {
    chassis->forceActivationState(ACTIVE_TAG);
    chassis->setDeactivationTime(0);
  }
  if (!chassis->isActive()) return;

  const Vec3 forward = FromBt(chassis->getWorldTransform().getBasis().getColumn(2));
  const float forwardSpeed = glm::dot(FromBt(chassis->getLinearVelocity()), forward);
  if (direction_ > 0 && input_.brake > kPedalDown && input_.throttle < kPedalDown && forwardSpeed < kStandstill)
    direction_ = -1;
  else if (direction_ < 0 && input_.throttle > kPedalDown && input_.brake < kPedalDown && forwardSpeed > -kStandstill)
    direction_ = 1;
  // In reverse the brake pedal drives and the gas pedal brakes.
  const float drive = direction_ > 0 ? input_.throttle : input_.brake;
  const float stop = direction_ > 0 ? input_.brake : input_.throttle;

  const float limitKmh = direction_ > 0 ? maxSpeedKmh + (boosting_ ? nitrousSpeedBonusKmh : 0.0f) : maxReverseSpeedKmh;
  float force = drive > stop ? drive * engineForce * (boosting_ && direction_ > 0 ? nitrousForceMultiplier : 1.0f) : 0.0f;
  if (direction_ * forwardSpeed * kKmhPerMs >= limitKmh) force = 0;

  int powered = 0;
  for (const auto& w : wheels_) powered += w && w->powered;
  const float step = static_cast<float>(dt);
  const float brakeImpulse = (stop > 0 ? stop * brakeForce : (drive < kPedalDown ? engineBraking : 0.0f)) * step;

  // Steering lock shrinks with speed; the wheels turn toward the input at steerSpeed locks a second.
  const float lock = steerLock(forwardSpeed) * kDegToRad;
  const float target = input_.steer * lock;
  const float maxTurn = steerSpeed * maxSteerAngle * kDegToRad * step;
  sim_->steerAngle += std::clamp(target - sim_->steerAngle, -maxTurn, maxTurn);

  for (int i = 0; i < v.getNumWheels(); ++i) {
    const VehicleWheel* w = wheels_[static_cast<std::size_t>(i)].get();
    btWheelInfo& info = v.getWheelInfo(i);
    const bool locked = w && w->handbrake && input_.handbrake;
    v.applyEngineForce(w && w->powered && powered > 0 ? direction_ * force / static_cast<float>(powered) : 0.0f, i);
    info.m_frictionSlip = locked ? frictionSlip * handbrakeGrip : frictionSlip;
    // Bullet lets a braked wheel stop the car harder than its tyre could hold the road; a wheel
    // brakes at most as hard as its load and grip allow, as an anti-lock system would keep it.
    const float grip = static_cast<float>(info.m_wheelsSuspensionForce) * step * static_cast<float>(info.m_frictionSlip);
    v.setBrake(std::min(std::max(brakeImpulse, locked ? handbrakeForce * step : 0.0f), std::max(0.0f, grip)), i);
    v.setSteeringValue(w && w->steered ? sim_->steerAngle : 0.0f, i);
  }
  v.updateVehicle(static_cast<btScalar>(dt));
  for (int i = 0; i < v.getNumWheels(); ++i)
    if (VehicleWheel* w = wheels_[static_cast<std::size_t>(i)].get()) w->grounded_ = v.getWheelInfo(i).m_raycastInfo.m_isInContact;
}

bool VehicleController::ChassisAsleep() const { return sim_ && sim_->vehicle && sim_->chassis && !sim_->chassis->isActive(); }

void VehicleController::PlaceWheels() {
  if (!sim_ || !sim_->vehicle) return;
  const btRaycastVehicle& v = *sim_->vehicle;
  const Transform& root = transform();
  const Vec3 rootPos = root.position();
  const Quat rootRot = root.rotation();
  for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels_.size()); ++i) {
    VehicleWheel* w = wheels_[static_cast<std::size_t>(i)].get();
    if (!w) continue;
    const btWheelInfo& info = v.getWheelInfo(i);
    const float travel = info.m_raycastInfo.m_isInContact ? info.m_raycastInfo.m_suspensionLength : w->suspensionRestLength;
    const Vec3 local = w->mountPoint() + Vec3(0, -travel, 0);
    const Quat steer = glm::angleAxis(static_cast<float>(info.m_steering), Vec3(0, 1, 0));
    const Quat spin = glm::angleAxis(static_cast<float>(info.m_rotation), Vec3(1, 0, 0));
    w->transform().SetPosition(rootPos + rootRot * local);
    w->transform().SetRotation(rootRot * steer * spin * w->restRotation_);
  }
}

}  // namespace torvane::platform
