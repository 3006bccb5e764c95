// Driving on the real gameplay scenes: the player's car and 0 to 16 AI cars, each on its own loop in
// open ground, with the scene's parked police and race cars and everything else the level holds.
// Each figure stands beside a floor measured in the same run: a bare Bullet world of the same cars
// (chassis, wheels, tuning) on the same ground, driven by the same steering rule, stepped alone.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/http/scripted_http_client.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/vehicle_wheel.h"
#include "platform/vehicles/waypoint_path.h"

#include "bench/bench_main.h"

namespace {

using namespace torvane::engine;
using torvane::platform::VehicleAiDriver;
using torvane::platform::VehicleController;
using torvane::platform::VehicleInput;
using torvane::platform::VehicleWheel;
using torvane::platform::WaypointPath;
using Clock = std::chrono::steady_clock;

constexpr float kLoopRadius = 22;
constexpr int kLoopPoints = 8;
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kDegToRad = 0.017453292519943295f;

/// The steering rule of the AI driver, for the player's car and the bare world's cars: head for the
/// waypoint, slow into sharp turns.
VehicleInput Steer(const Vec3& position, const Quat& rotation, const Vec3& target, float forwardKmh, float lockDegrees) {
  Vec3 to = target - position;
  to.y = 0;
  const Vec3 local = glm::inverse(rotation) * to;
  const float bearing = std::atan2(local.x, local.z) * kRadToDeg;
  const float wanted = 60 + (25 - 60) * std::min(1.0f, std::fabs(bearing) / 90.0f);
  VehicleInput in;
  in.steer = std::clamp(bearing / std::max(1.0f, lockDegrees), -1.0f, 1.0f);
  if (forwardKmh < wanted) in.throttle = std::clamp((wanted - forwardKmh) / 10.0f, 0.3f, 1.0f);
  else if (forwardKmh > wanted + 5) in.brake = std::clamp((forwardKmh - wanted) / 20.0f, 0.2f, 1.0f);
  return in;
}

/// A circle of waypoints, driven anticlockwise seen from above.
struct Loop {
  Vec3 centre;
  Vec3 Point(int i) const {
    const float a = static_cast<float>(i) * 6.2831853f / kLoopPoints;
    return centre + Vec3(kLoopRadius * std::cos(a), 0, kLoopRadius * std::sin(a));
  }
  /// Where a car starts: on the circle at waypoint 0, heading for waypoint 1.
  Vec3 Start() const { return Point(0); }
  float StartYaw() const {
    const Vec3 d = Point(1) - Point(0);
    return std::atan2(d.x, d.z) * kRadToDeg;
  }
};

/// Ground clear of every collider but the scene's own ground, trigger volumes included, around each loop.
std::vector<Loop> FreeLoops(int count) {
  std::vector<Loop> loops;
  for (float z = -480; z <= 480 && static_cast<int>(loops.size()) < count; z += 64)
    for (float x = -480; x <= 480 && static_cast<int>(loops.size()) < count; x += 64) {
      bool clear = true;
      for (int k = 0; k < 24 && clear; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 24;
        for (float r : {0.0f, kLoopRadius - 8, kLoopRadius, kLoopRadius + 8}) {
          RaycastHit hit;
          const Vec3 from(x + r * std::cos(a), 30, z + r * std::sin(a));
          if (!Physics::Raycast(from, {0, -1, 0}, 40, Physics::kAllLayers, hit, true) || hit.gameObject()->name() != "Ground" ||
              std::fabs(hit.point.y) > 0.01f) {
            clear = false;
            break;
          }
        }
      }
      if (clear) loops.push_back({{x, 0, z}});
    }
  return loops;
}

WaypointPath* MakePath(const std::string& name, const Loop& loop) {
  GameObject* root = GameObject::Create(name);
  for (int i = 0; i < kLoopPoints; ++i) {
    GameObject* wp = GameObject::Create(name + " " + std::to_string(i));
    wp->transform().SetParent(&root->transform(), false);
    wp->transform().SetPosition(loop.Point(i));
  }
  return root->AddComponent<WaypointPath>();
}

void Place(VehicleController& car, const Loop& loop) {
  car.transform().SetPosition(loop.Start() + Vec3(0, 0.9f, 0));
  car.transform().SetEulerAngles({0, loop.StartYaw(), 0});
}

/// Wheel rays that skip the car's own chassis, as the game's do.
class SelfSkippingRaycaster final : public btVehicleRaycaster {
 public:
  SelfSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
      Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
      const btCollisionObject* self;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
      }
    } hit(from, to, self_);
    world_.rayTest(from, to, hit);
    if (!hit.hasHit()) return nullptr;
    result.m_hitPointInWorld = hit.m_hitPointWorld;
    result.m_hitNormalInWorld = hit.m_hitNormalWorld.normalized();
    result.m_distFraction = hit.m_closestHitFraction;
    return const_cast<btCollisionObject*>(hit.m_collisionObject);
  }

 private:
  btDynamicsWorld& world_;
  const btCollisionObject* self_;
};

/// The Bullet world of the floor: the same cars on the same ground, and nothing of ours.
class BareWorld {
 public:
  explicit BareWorld(float groundSide) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    const float h = groundSide / 2;
    groundVerts_ = {-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h};
    groundIndices_ = {0, 2, 1, 0, 3, 2};
    groundMesh_ = std::make_unique<btTriangleIndexVertexArray>(2, groundIndices_.data(), 3 * sizeof(int), 4,
                                                               groundVerts_.data(), 3 * sizeof(btScalar));
    groundShape_ = std::make_unique<btBvhTriangleMeshShape>(groundMesh_.get(), true);
    ground_ = std::make_unique<btCollisionObject>();
    ground_->setCollisionShape(groundShape_.get());
    world_.addCollisionObject(ground_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  }
  ~BareWorld() {
    for (auto& c : cars_) {
      world_.removeAction(c->vehicle.get());
      world_.removeRigidBody(c->body.get());
    }
    world_.removeCollisionObject(ground_.get());
  }

  /// A copy of a game car: its chassis box, mass, centre of mass, tuning and wheels.
  void AddCar(const VehicleController& game, const Loop& loop) {
    auto c = std::make_unique<Car>();
    const Rigidbody& rb = *game.GetComponent<Rigidbody>();
    const Vec3 box = game.GetComponent<BoxCollider>()->size();
    const Vec3 com = rb.centerOfMass();
    c->box = std::make_unique<btBoxShape>(btVector3(box.x / 2, box.y / 2, box.z / 2));
    c->shape = std::make_unique<btCompoundShape>();
    c->shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-com.x, -com.y, -com.z)), c->box.get());
    btVector3 inertia(0, 0, 0);
    c->shape->calculateLocalInertia(rb.mass(), inertia);
    const Vec3 at = loop.Start() + Vec3(0, 0.9f, 0) + com;
    const btTransform pose(btQuaternion(btVector3(0, 1, 0), loop.StartYaw() * kDegToRad), btVector3(at.x, at.y, at.z));
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, c->shape.get(), inertia);
    info.m_startWorldTransform = pose;
    c->body = std::make_unique<btRigidBody>(info);
    c->body->setActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(c->body.get());

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = game.suspensionStiffness;
    tuning.m_suspensionCompression = game.suspensionCompression;
    tuning.m_suspensionDamping = game.suspensionDamping;
    tuning.m_frictionSlip = game.frictionSlip;
    tuning.m_maxSuspensionForce = 50.0f * rb.mass() * 9.81f;
    c->raycaster = std::make_unique<SelfSkippingRaycaster>(world_, c->body.get());
    c->vehicle = std::make_unique<btRaycastVehicle>(tuning, c->body.get(), c->raycaster.get());
    c->vehicle->setCoordinateSystem(0, 1, 2);
    for (const auto& ref : game.wheels()) {
      const VehicleWheel& w = *ref;
      tuning.m_maxSuspensionTravelCm = w.suspensionRestLength * 100.0f;
      const Vec3 mount = w.mountPoint() - com;
      btWheelInfo& wi = c->vehicle->addWheel(btVector3(mount.x, mount.y, mount.z), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             w.suspensionRestLength, w.radius, tuning, w.steered);
      wi.m_rollInfluence = game.rollInfluence;
      c->powered.push_back(w.powered);
    }
    c->engineForce = game.engineForce;
    c->lock = game.maxSteerAngle;
    c->loop = loop;
    world_.addAction(c->vehicle.get());
    cars_.push_back(std::move(c));
  }

  void Step(double dt) {
    for (auto& c : cars_) {
      const btTransform& t = c->body->getWorldTransform();
      const Quat q = glm::normalize(Quat(t.getRotation().w(), t.getRotation().x(), t.getRotation().y(), t.getRotation().z()));
      const Vec3 p(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z());
      const Vec3 forward = q * Vec3(0, 0, 1);
      const btVector3 v = c->body->getLinearVelocity();
      const float kmh = glm::dot(Vec3(v.x(), v.y(), v.z()), forward) * 3.6f;
      Vec3 to = c->loop.Point(c->next) - p;
      to.y = 0;
      if (glm::length(to) < 5) c->next = (c->next + 1) % kLoopPoints;
      const VehicleInput in = Steer(p, q, c->loop.Point(c->next), kmh, c->lock);
      for (int i = 0; i < c->vehicle->getNumWheels(); ++i) {
        c->vehicle->applyEngineForce(c->powered[static_cast<std::size_t>(i)] ? in.throttle * c->engineForce / 2 : 0, i);
        c->vehicle->setBrake(in.brake * 3500 * static_cast<float>(dt), i);
        c->vehicle->setSteeringValue(c->vehicle->getWheelInfo(i).m_bIsFrontWheel ? in.steer * c->lock * kDegToRad : 0, i);
      }
    }
    world_.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  }

  double MeanKmh() const {
    double sum = 0;
    for (const auto& c : cars_) sum += c->body->getLinearVelocity().length() * 3.6;
    return cars_.empty() ? 0 : sum / static_cast<double>(cars_.size());
  }

 private:
  struct Car {
    std::unique_ptr<btBoxShape> box;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<SelfSkippingRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<bool> powered;
    float engineForce = 0, lock = 35;
    Loop loop;
    int next = 1;
  };
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  std::vector<btScalar> groundVerts_;
  std::vector<int> groundIndices_;
  std::unique_ptr<btTriangleIndexVertexArray> groundMesh_;
  std::unique_ptr<btBvhTriangleMeshShape> groundShape_;
  std::unique_ptr<btCollisionObject> ground_;
  std::vector<std::unique_ptr<Car>> cars_;
};

/// Times the game's fixed step: from the start of the frame to the end of the physics step. Added
/// after the physics, so its fixed-step hook runs once the simulation has stepped.
class StepClock final : public FrameSystem {
 public:
  void OnFrameStart() override { start_ = Clock::now(); }
  void OnFixedStep(double) override { fixed += std::chrono::duration<double>(Clock::now() - start_).count(); }
  double fixed = 0;

 private:
  Clock::time_point start_;
};

/// Times the physics step alone: one mark is added before the physics, one after.
class PhysicsClock {
 public:
  class Mark final : public FrameSystem {
   public:
    Mark(PhysicsClock& clock, bool start) : clock_(clock), start_(start) {}
    void OnFixedStep(double) override {
      if (start_) clock_.start_ = Clock::now();
      else clock_.seconds += std::chrono::duration<double>(Clock::now() - clock_.start_).count();
    }

   private:
    PhysicsClock& clock_;
    bool start_;
  };
  Mark before{*this, true}, after{*this, false};
  double seconds = 0;

 private:
  Clock::time_point start_;
};

/// The outside services a level scene reaches, as test doubles.
struct Services {
  MemoryPreferences store;
  torvane::platform::AnalyticsService analytics;
  torvane::platform::ScriptedHttpClient http;
  Services() {
    torvane::platform::ads::AdNetwork::Reset();
    PlayerPrefs::Bind(&store);
    torvane::platform::AnalyticsService::SetCurrent(&analytics);
    torvane::platform::HttpClient::SetCurrent(&http);
  }
  ~Services() {
    PlayerPrefs::Bind(nullptr);
    torvane::platform::AnalyticsService::SetCurrent(nullptr);
    torvane::platform::HttpClient::SetCurrent(nullptr);
  }
};

/// Enters the snow level's parking mission from the level list, as an established player: it uses
/// neither the police car nor the race car, and has no countdown.
void EnterParkingLevel(World& world, SceneFiles& files) {
  world.SetBuildList({"Launch", "MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"});
  world.SetSceneSource(files.Source());
  PlayerPrefs::SetInt("GameSession", 3);
  PlayerPrefs::SetInt("LevelCount", 2);
  PlayerPrefs::SetInt("PlayingPlayedLevel", 1);
  PlayerPrefs::SetInt("CurrentSelectedLevel", 1);
  PlayerPrefs::SetInt("FromMenu", 1);
  PlayerPrefs::SetInt("FreeMode", 0);
  PlayerPrefs::SetInt("SelectedCar", 0);
  world.LoadScene("SnowEnvironment");
  world.RunFrame(World::kFixedDeltaTime);
}

// One frame (one fixed step) of the snow level's parking mission, which uses neither the police car nor
// the race car: the player's car driving a loop, and Arg(0) AI cars from the game's AI prefab on loops
// of their own. Counters: the game's fixed step, the bare world's step, their ratio, and proof that
// every car drives.
void BM_SnowLevelDriving(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  const int aiCars = static_cast<int>(state.range(0));
  Services services;
  StepClock clock;  // outlives the world, which calls its systems while it goes
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  NavMeshWorld::Install(world);
  world.AddSystem(&clock);
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  EnterParkingLevel(world, files);
  if (world.activeSceneName() != "SnowEnvironment") {
    state.SkipWithError("the snow level does not load");
    return;
  }
  VehicleController* player = nullptr;
  for (VehicleController* v : FindObjectsOfType<VehicleController>())
    if (v->playerInput && !v->GetComponent<VehicleAiDriver>()) player = v;
  // as the HUD's brake button does when the player first touches it
  if (player) player->controlEnabled = true;
  const std::vector<Loop> loops = FreeLoops(aiCars + 1);
  if (!player || static_cast<int>(loops.size()) < aiCars + 1) {
    state.SkipWithError(player ? "not enough open ground for the loops" : "the level has no player's car");
    return;
  }

  BareWorld bare(1200);
  std::vector<VehicleController*> cars{player};
  Place(*player, loops[0]);
  bare.AddCar(*player, loops[0]);
  for (int i = 0; i < aiCars; ++i) {
    const Loop& loop = loops[static_cast<std::size_t>(i) + 1];
    GameObject* o = files.InstantiatePrefab("vehicle_ai");
    auto* car = o->GetComponent<VehicleController>();
    Place(*car, loop);
    car->GetComponent<VehicleAiDriver>()->path = MakePath("Bench Loop " + std::to_string(i), loop);
    bare.AddCar(*car, loop);
    cars.push_back(car);
  }
  int playerTarget = 1;
  auto drivePlayer = [&] {
    const Vec3 p = player->transform().position();
    Vec3 to = loops[0].Point(playerTarget) - p;
    to.y = 0;
    if (glm::length(to) < 5) playerTarget = (playerTarget + 1) % kLoopPoints;
    player->HoldInput(Steer(p, player->transform().rotation(), loops[0].Point(playerTarget), player->forwardSpeedKmh(),
                            player->maxSteerAngle));
  };
  for (int i = 0; i < 150; ++i) {  // up to speed on their loops, the parked cars asleep
    drivePlayer();
    world.RunFrame(World::kFixedDeltaTime);
    bare.Step(World::kFixedDeltaTime);
  }

  clock.fixed = 0;
  double frames = 0, bareSeconds = 0;
  for (auto _ : state) {
    drivePlayer();
    world.RunFrame(World::kFixedDeltaTime);
    state.PauseTiming();
    const auto t0 = Clock::now();
    bare.Step(World::kFixedDeltaTime);
    bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    state.ResumeTiming();
    ++frames;
  }
  const double fixedUs = frames > 0 ? clock.fixed / frames * 1e6 : 0;
  const double bareUs = frames > 0 ? bareSeconds / frames * 1e6 : 0;
  state.counters["fixed us"] = fixedUs;
  state.counters["bare us"] = bareUs;
  state.counters["fixed/bare"] = bareUs > 0 ? fixedUs / bareUs : 0;
  int driving = 0;
  double kmh = 0;
  for (const VehicleController* v : cars) {
    driving += v->speedKmh() > 15;
    kmh += v->speedKmh() / static_cast<double>(cars.size());
  }
  state.counters["driving"] = driving;  // of AI cars + 1: none stalls against another
  state.counters["km/h"] = kmh;
  state.counters["bare km/h"] = bare.MeanKmh();
  int asleep = 0;
  for (Rigidbody* rb : FindObjectsOfType<Rigidbody>()) asleep += rb->IsSleeping();
  state.counters["asleep"] = asleep;  // the parked police and race cars
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
  state.counters["static"] = static_cast<double>(physics.staticCount());
}
BENCHMARK(BM_SnowLevelDriving)->Arg(0)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// Loading the snow level and its first frame. The scene's statics, bodies and navigation mesh are built
// while it loads, so its first physics step costs what any other does (its floor: the physics step 100
// frames on). The first load builds the mesh ("first load ms"); a reload of the same level (Restart,
// Next) reuses it, and the benchmark's time is such a reload with its first frame.
void BM_SnowLevelLoad(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Services services;
  PhysicsClock clock;
  World world;
  world.AddSystem(&clock.before);
  PhysicsWorld::Install(world);
  NavMeshWorld::Install(world);
  world.AddSystem(&clock.after);
  SceneFiles files(TORVANE_SOURCE_ASSETS);
  const auto t0 = Clock::now();
  EnterParkingLevel(world, files);
  state.counters["first load ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  double first = 0, steady = 0, loads = 0;
  for (auto _ : state) {
    world.LoadScene("SnowEnvironment");
    clock.seconds = 0;
    world.RunFrame(World::kFixedDeltaTime);
    first += clock.seconds;
    state.PauseTiming();
    for (int i = 0; i < 100; ++i) world.RunFrame(World::kFixedDeltaTime);
    clock.seconds = 0;
    world.RunFrame(World::kFixedDeltaTime);
    steady += clock.seconds;
    state.ResumeTiming();
    ++loads;
  }
  state.counters["first physics step us"] = loads > 0 ? first / loads * 1e6 : 0;
  state.counters["steady physics step us"] = loads > 0 ? steady / loads * 1e6 : 0;
}
BENCHMARK(BM_SnowLevelLoad)->Unit(benchmark::kMillisecond);

}  // namespace

TORVANE_BENCHMARK_MAIN()

