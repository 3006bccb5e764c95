/*
 * Checks rigid-body simulation in small hand-built worlds, comparing resting heights, velocities,
 * ray hits and callback logs with values worked out by hand. The fixture holds one World with a
 * PhysicsWorld installed in it; tests build objects with its helpers, advance time in fixed steps
 * and then read poses back. Contacts and triggers are gathered by a recorder component placed on
 * the objects under test. Objects stay in the shared world for the rest of a test unless destroyed
 * or replaced by a scene, so table-driven tests space their cases apart. The determinism check
 * builds its own worlds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_primitive.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

// Passing exactly this much time per frame makes one frame equal one physics step. The free-fall
// test counts 25 steps as half a second, so a step is 0.02 s.
constexpr double kStep = World::kFixedDeltaTime;

/// Appends each physics callback its object receives.
class PhysicsRecorder : public Component {
 public:
  struct Event {
    std::string kind;
    std::string other;
    Tag tag = Tag::Untagged;
    // Filled in for contacts only; trigger events leave both at zero.
    Vec3 normal{0}, relativeVelocity{0};
  };
  std::vector<Event> events;

  void OnTriggerEnter(Collider& other) override { events.push_back({"enter", other.gameObject()->name(), other.gameObject()->tag()}); }
  void OnTriggerExit(Collider& other) override { events.push_back({"exit", other.gameObject()->name(), other.gameObject()->tag()}); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back({"contact", c.gameObject->name(), c.tag(), c.normal, c.relativeVelocity});
  }
  int Count(const std::string& kind) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
  }
  // Joins kind and partner as "enter:Gate", so one vector comparison checks the number of
  // callbacks, their order and who was met.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.kind + ":" + e.other);
    return out;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  // Must stay declared after world: members are initialised in declaration order, and Install
  // needs a constructed World.
  PhysicsWorld& physics = PhysicsWorld::Install(world);

  void Step(int steps) {
    for (int i = 0; i < steps; ++i) world.RunFrame(kStep);
  }
  // Static, so a scene-building lambda can call it without capturing the fixture. Without a
  // Rigidbody the collider counts as static, which the staticCount checks rely on.
  static GameObject* Box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return o;
  }
  // Returns the body rather than the object, since most callers steer or measure it; the object is
  // reached through gameObject(). The 0.5 radius is what the expected resting heights build on.
  static Rigidbody* Ball(const std::string& name, const Vec3& at, bool gravity = true) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetUseGravity(gravity);
    return rb;
  }
};

TEST_F(PhysicsTest, FallingSphereLandsOnStaticBoxAndStaysThere) {
  Box("Floor", {0, 0, 0}, {10, 1, 10});
  Rigidbody* ball = Ball("Ball", {0, 5, 0});
  // The ball drops 4 m before touching, which takes about 0.9 s; 150 steps are 3 s, leaving time
  // to settle.
  Step(150);
  // the floor's top is at 0.5 and the ball's radius 0.5: its centre rests at 1
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.03f);
  // Two more seconds show that the resting ball neither sinks, creeps sideways nor keeps
  // jittering.
  Step(100);
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.03f);
  EXPECT_NEAR(ball->transform().position().x, 0.0f, 1e-3f);
  EXPECT_LT(ball->speed(), 0.05f);
}

TEST_F(PhysicsTest, EachShapeRestsOnMeshGroundAtItsOwnHeight) {
  // ground: an explicit quad at y = 0, and a platform whose mesh comes from its box primitive (top at 1)
  GameObject* ground = GameObject::Create("Ground");
  // Both triangles are wound so that their right-hand normals point up. For 0, 2, 1 the edges
  // (100, 0, 100) and (100, 0, 0) have a cross product along +y.
  ground->AddComponent<MeshCollider>()->SetMesh({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {0, 2, 1, 0, 3, 2});
  GameObject* platform = GameObject::Create("Platform");
  platform->transform().SetPosition({0, 0.5f, 30});
  platform->AddComponent<MeshPrimitive>()->size = {4, 1, 4};
  platform->AddComponent<MeshCollider>();

  enum class Shape { Sphere, Box, CapsuleUp, CapsuleAlongX };
  struct Case {
    const char* name;
    Shape shape;
    Vec3 scale;
    Vec3 at;
    // Height of the body's centre at rest: ground height plus half the shape's scaled height. The
    // box scaled by 2 gives 0 + 0.5 * 2 = 1, and the sphere on the platform gives 1 + 0.5 = 1.5.
    float restY;
  };
  const Case cases[] = {
      {"sphere r 0.5", Shape::Sphere, {1, 1, 1}, {0, 3, 0}, 0.5f},
      {"unit box", Shape::Box, {1, 1, 1}, {5, 3, 0}, 0.5f},
      {"unit box scaled 2", Shape::Box, {2, 2, 2}, {10, 3, 0}, 1.0f},
      {"upright capsule 2 m", Shape::CapsuleUp, {1, 1, 1}, {15, 3, 0}, 1.0f},
      {"capsule lying along x", Shape::CapsuleAlongX, {1, 1, 1}, {20, 3, 0}, 0.5f},
      {"sphere on the primitive's platform", Shape::Sphere, {1, 1, 1}, {0, 4, 30}, 1.5f},
  };
  // Kept in the same order as cases, because the check loop pairs the two by index.
  std::vector<Rigidbody*> bodies;
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create(c.name);
    o->transform().SetPosition(c.at);
    o->transform().SetLocalScale(c.scale);
    switch (c.shape) {
      case Shape::Sphere: o->AddComponent<SphereCollider>(); break;
      case Shape::Box: o->AddComponent<BoxCollider>(); break;
      case Shape::CapsuleUp: o->AddComponent<CapsuleCollider>(); break;
      // Axis 0 lays the capsule along x, so it rests on its side and its centre is one radius,
      // 0.5, above the ground rather than half its length.
      case Shape::CapsuleAlongX: o->AddComponent<CapsuleCollider>()->SetDirection(0); break;
    }
    bodies.push_back(o->AddComponent<Rigidbody>());
    bodies.back()->SetFreezeRotation(true);  // stays as placed, so its height is known
  }
  // All bodies fall in the same run; they start at least 5 m apart, so none lands on another.
  Step(200);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(bodies[i]->transform().position().y, cases[i].restY, 0.03f);
  }
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityUntilTheFlagIsCleared) {
  Rigidbody* ball = Ball("Ball", {0, 10, 0});
  ball->SetIsKinematic(true);
  Step(50);
  // Exact comparison is intended: a kinematic body must not be integrated at all, so not even
  // rounding error may appear.
  EXPECT_EQ(ball->transform().position(), Vec3(0, 10, 0));
  EXPECT_EQ(ball->velocity(), Vec3(0));

  ball->SetIsKinematic(false);
  Step(25);
  // half a second of free fall: 1.2 m
  const float fallen = 10 - ball->transform().position().y;
  EXPECT_GT(fallen, 1.0f);
  EXPECT_LT(fallen, 1.5f);
  // Gravity adds about 9.8 * 0.5 = 4.9 m/s in half a second, so -4 leaves a margin while still
  // failing if the body kept any of its kinematic state.
  EXPECT_LT(ball->velocity().y, -4.0f);
}

TEST_F(PhysicsTest, TransformsSetFromCodeMoveBodies) {
  Rigidbody* dynamic = Ball("Dynamic", {0, 0, 0}, false);
  dynamic->SetVelocity({2, 0, 0});
  Rigidbody* kinematic = Ball("Kinematic", {0, 0, 20}, false);
  kinematic->SetIsKinematic(true);
  GameObject* post = Box("Post", {0, 0, 40}, {1, 1, 1});
  // Lets the dynamic body travel to about x = 0.4 first, so that the later teleport has a stale
  // simulated position to override.
  Step(10);

  // Each new position is written to the transform, not to the body, and must be picked up by the
  // next step. The dynamic body then moves on from x = 0 to 0.04; had the teleport been ignored it
  // would be near 0.44.
  dynamic->transform().SetPosition({0, 0, -10});
  kinematic->transform().SetPosition({5, 3, 20});
  post->transform().SetPosition({10, 0, 40});
  Step(1);
  // a static collider follows its object too
  RaycastHit hit;
  // The post's old place must be empty: a collider left behind at x = 0 would still be hit here.
  EXPECT_FALSE(Physics::Raycast({0, 5, 40}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit));
  ASSERT_TRUE(Physics::Raycast({10, 5, 40}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.gameObject(), post);
  // the teleported body keeps going from its new place at its old speed
  EXPECT_NEAR(dynamic->position().x, 2 * kStep, 1e-4);
  EXPECT_NEAR(dynamic->position().z, -10, 1e-4);
  EXPECT_NEAR(dynamic->velocity().x, 2, 1e-4);
  // a placed kinematic body is there, at rest
  EXPECT_EQ(kinematic->position(), Vec3(5, 3, 20));
  // The jump of several metres must not be turned into a velocity, unlike the MovePosition call
  // below.
  EXPECT_EQ(kinematic->velocity(), Vec3(0));

  // MovePosition travels: the kinematic body gets the velocity of the move
  kinematic->MovePosition({5, 3, 21});
  Step(1);
  EXPECT_EQ(kinematic->transform().position(), Vec3(5, 3, 21));
  // One metre within one 0.02 s step is 50 m/s.
  EXPECT_NEAR(kinematic->velocity().z, 1 / kStep, 1e-2);
}

TEST_F(PhysicsTest, DragScalesVelocityEachFixedStep) {
  struct Case {
    float drag;
    int steps;
    bool halted;
  };
  const Case cases[] = {{30, 8, true}, {0.01f, 8, false}, {0, 8, false}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("drag " + std::to_string(c.drag));
    // Each ball starts 10 m further along x and moves along z, so the balls from earlier cases
    // cannot collide with it.
    Rigidbody* rb = Ball("Car", {x += 10, 0, 0}, false);
    rb->SetVelocity({0, 0, 10});
    rb->drag = c.drag;
    Step(c.steps);
    // Every step multiplies the velocity by 1 - drag * step, held at zero so that a large drag
    // cannot reverse it. Drag 30 leaves 0.4 per step: 10 * 0.4^8 is about 0.007. Drag 0.01 leaves
    // 0.9998 per step, about 9.98 after eight.
    const double expected = 10 * std::pow(std::max(0.0, 1 - c.drag * kStep), c.steps);
    EXPECT_NEAR(rb->speed(), expected, 1e-3);
    if (c.halted) {
      EXPECT_LT(rb->speed(), 0.05f);
    } else {
      EXPECT_GT(rb->speed(), 9.9f);
    }
  }
}

TEST_F(PhysicsTest, TriggerEnterAndExitFireOnceOnBothSides) {
  struct Layout {
    const char* name;
    bool colliderOnChild;
    bool kinematic;
  };
  const Layout layouts[] = {{"collider on the body", false, false},
                            {"collider on a child of the body", true, false},
                            {"kinematic body moved by its transform", false, true}};
  // The gates and cars of earlier layouts stay in the world, so each layout gets its own lane 10 m
  // away.
  float z = 0;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    // The gate spans x from -1 to 1. With a radius of 0.5 the sphere starts to overlap at x = -1.5
    // and is clear again at 1.5.
    GameObject* gate = Box("Gate", {0, 0, z}, {2, 2, 2}, true);
    auto* gateLog = gate->AddComponent<PhysicsRecorder>();
    GameObject* car = GameObject::Create("Car");
    car->transform().SetPosition({-5, 0, z});
    auto* carLog = car->AddComponent<PhysicsRecorder>();
    GameObject* part = car;
    if (l.colliderOnChild) {
      part = GameObject::Create("Wheel");
      part->transform().SetParent(&car->transform(), false);
    }
    // Null when the collider sits on the car itself; a second recorder there would only repeat
    // carLog.
    auto* partLog = part != car ? part->AddComponent<PhysicsRecorder>() : nullptr;
    part->AddComponent<SphereCollider>()->SetRadius(0.5f);
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetIsKinematic(l.kinematic);
    // 5 m/s covers 0.1 m per step, the same as the kinematic Translate below. Either way 150 steps
    // take the car from -5 to about 10, well past the gate.
    if (!l.kinematic) rb->SetVelocity({5, 0, 0});

    for (int i = 0; i < 150; ++i) {
      // Moved before the step, so that the step tests the overlap at the new place.
      if (l.kinematic) car->transform().Translate({0.1f, 0, 0});
      Step(1);
    }
    // The gate is told about the object that carries the collider, so for the child layout it logs
    // "Wheel" and not "Car". The body's object and the child both hear about the gate.
    const std::string partName = part->name();
    EXPECT_EQ(gateLog->Kinds(), (std::vector<std::string>{"enter:" + partName, "exit:" + partName}));
    EXPECT_EQ(carLog->Kinds(), (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
    if (partLog) {
      EXPECT_EQ(partLog->Kinds(), (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
    }
    EXPECT_GT(car->transform().position().x, 5.0f);
    if (!l.kinematic) {
      EXPECT_NEAR(rb->velocity().x, 5, 1e-4);  // a trigger does not push
    }
    z += 10;
  }
}

TEST_F(PhysicsTest, HittingATaggedBoxFiresContactEnterOnceOnBothSides) {
  GameObject* wall = Box("Wall", {0, 0, 0}, {4, 1, 4});
  wall->SetTag(Tag("Obstacles"));
  auto* wallLog = wall->AddComponent<PhysicsRecorder>();
  Rigidbody* ball = Ball("Ball", {0, 2.5f, 0});
  ball->gameObject()->SetTag(Tag("Player"));
  auto* ballLog = ball->gameObject()->AddComponent<PhysicsRecorder>();
  Step(200);  // falls 1.5 m, lands and rests

  // The ball goes on touching the wall while it rests, so a single entry shows that lasting
  // contact does not fire again.
  ASSERT_EQ(ballLog->Kinds(), std::vector<std::string>{"contact:Wall"});
  const auto& hit = ballLog->events[0];
  EXPECT_EQ(hit.tag, Tag("Obstacles"));
  EXPECT_GT(hit.normal.y, 0.9f);  // from the wall towards the ball
  // the wall approached the falling ball at about sqrt(2 g h) = 5.4 m/s
  EXPECT_GT(hit.relativeVelocity.y, 4.5f);
  EXPECT_LT(hit.relativeVelocity.y, 6.0f);

  ASSERT_EQ(wallLog->Kinds(), std::vector<std::string>{"contact:Ball"});
  EXPECT_EQ(wallLog->events[0].tag, Tag("Player"));
  // The wall sees the same hit from the other side: the normal points towards the receiver, and
  // the relative velocity is the other object's minus its own. So both signs flip, from about +5.4
  // for the ball to -5.4 for the wall.
  EXPECT_LT(wallLog->events[0].normal.y, -0.9f);
  EXPECT_LT(wallLog->events[0].relativeVelocity.y, -4.5f);
}

TEST_F(PhysicsTest, RaysSeeOnlyTheMaskedLayersAndSkipTriggersUnlessAsked) {
  GameObject* ground = Box("Ground", {0, 0, 0}, {20, 1, 20});
  ground->SetLayer(8);
  Box("Roof", {0, 5, 0}, {2, 0.2f, 2})->SetLayer(9);
  Box("Zone", {0, 3, 0}, {2, 2, 2}, true)->SetLayer(8);
  GameObject* crate = GameObject::Create("Crate");
  crate->transform().SetPosition({6, 2, 0});
  // Here the body is added before its collider, the reverse of Ball(), so a collider that arrives
  // later must still join the body.
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>();
  GameObject* lid = Box("Lid", {6, 3, 0}, {1, 0.2f, 1});
  // The lid has no Rigidbody of its own, so under the crate it becomes part of the crate's body.
  // The expected distance relies on it staying at y = 3 in the world.
  lid->transform().SetParent(&crate->transform());
  lid->SetLayer(10);

  struct Case {
    const char* name;
    Vec3 origin;
    float maxDistance;
    int mask;
    bool triggers;
    const char* hit;  // null: nothing
    // Ray start minus the top face. For example, the roof's top is 5 + 0.1 = 5.1, giving 10 - 5.1
    // = 4.9; the lid's is 3.1, giving 6.9. No step is run in this test, so the crate has not begun
    // to fall.
    float distance;
  };
  const float inf = Physics::kInfinity;
  const Case cases[] = {
      {"ground only", {0, 10, 0}, inf, Physics::LayerBit(8), false, "Ground", 9.5f},
      {"every layer", {0, 10, 0}, inf, Physics::kAllLayers, false, "Roof", 4.9f},
      {"triggers asked for", {0, 10, 0}, inf, Physics::LayerBit(8), true, "Zone", 6.0f},
      {"no layer of the mask below", {0, 10, 0}, inf, Physics::LayerBit(3), false, nullptr, 0},
      {"too short", {0, 10, 0}, 9.0f, Physics::LayerBit(8), false, nullptr, 0},
      {"part of a body on its own layer", {6, 10, 0}, inf, Physics::LayerBit(10), false, "Lid", 6.9f},
      {"body itself below its part", {6, 10, 0}, inf, Physics::LayerBit(0), false, "Crate", 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, {0, -1, 0}, c.maxDistance, c.mask, hit, c.triggers);
    // Ends the test on a mismatch, so the fields of hit are compared only when there is a real hit
    // and an expected name.
    ASSERT_EQ(found, c.hit != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.gameObject()->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.y, c.origin.y - c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // The rays at x = 6 meet the crate or its lid, which belong to a body. The other hits are
    // static boxes and must report none.
    EXPECT_EQ(hit.rigidbody != nullptr, c.origin.x == 6);
  }
}

TEST_F(PhysicsTest, DeactivatedBodyLeavesTheSimulationAndReturnsAtItsNewPlace) {
  GameObject* floor = Box("Floor", {0, 0, 0}, {20, 1, 20});
  Rigidbody* ball = Ball("Ball", {0, 1, 0});
  auto* ballLog = ball->gameObject()->AddComponent<PhysicsRecorder>();
  // The ball starts at its resting height of 1, so it makes contact almost at once and then stays
  // in touch.
  Step(50);
  ASSERT_EQ(ballLog->Count("contact"), 1);

  ball->gameObject()->SetActive(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.gameObject(), floor);
  // a probe dropped where the ball was falls through its old place onto the floor
  Rigidbody* probe = Ball("Probe", {0, 3, 0});
  auto* probeLog = probe->gameObject()->AddComponent<PhysicsRecorder>();
  ball->transform().SetPosition({5, 4, 0});
  // If the ball's shape were still in place, the probe would log "contact:Ball" and stop near y =
  // 2.
  Step(100);
  EXPECT_EQ(probeLog->Kinds(), std::vector<std::string>{"contact:Floor"});
  EXPECT_NEAR(probe->transform().position().y, 1.0f, 0.03f);
  // An inactive body must neither fall nor have its transform written by the simulation.
  EXPECT_EQ(ball->transform().position(), Vec3(5, 4, 0));

  ball->gameObject()->SetActive(true);
  Step(1);
  EXPECT_NEAR(ball->position().x, 5, 1e-4);
  // The looser tolerance covers the fall during this one step, about 9.8 * 0.02 * 0.02 = 0.004 m.
  EXPECT_NEAR(ball->position().y, 4, 0.01);
  EXPECT_EQ(ball->velocity().x, 0);
  Step(100);
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.03f);
  EXPECT_EQ(ballLog->Count("contact"), 2);  // landed again, at the new place

  Destroy(ball->gameObject());
  Destroy(probe->gameObject());
  // The counts are read after a step, so that the destroyed objects have left the simulation; the
  // floor is the one static that remains.
  Step(1);
  EXPECT_EQ(physics.bodyCount(), 0u);
  EXPECT_EQ(physics.staticCount(), 1u);
}

TEST_F(PhysicsTest, LoadingASceneBuildsItsObjectsAtOnceAndClearsTheOldOnes) {
  world.SetSceneSource([](const std::string& name) -> SceneCreator {
    if (name == "Empty") return [] {};
    return [] {
      Box("Floor", {0, 0, 0}, {20, 1, 20});
      Ball("Ball", {0, 3, 0});
    };
  });
  // built while the scene loads, not in its first step
  std::size_t bodiesAtLoad = 0, staticsAtLoad = 0;
  // Takes the counts inside the callback, because by the time Step returns a collider built late,
  // in the first step, would look the same. The callback runs for later loads too, so its values
  // are checked before "Empty" is loaded.
  world.OnSceneLoaded([&](const std::string&) {
    bodiesAtLoad = physics.bodyCount();
    staticsAtLoad = physics.staticCount();
  });
  world.LoadScene("Course");
  Step(1);
  EXPECT_EQ(bodiesAtLoad, 1u);
  EXPECT_EQ(staticsAtLoad, 1u);
  // Further steps must not register the same objects a second time.
  Step(9);
  EXPECT_EQ(physics.bodyCount(), 1u);
  EXPECT_EQ(physics.staticCount(), 1u);

  world.LoadScene("Empty");
  Step(1);
  EXPECT_EQ(physics.bodyCount(), 0u);
  EXPECT_EQ(physics.staticCount(), 0u);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit));
}

TEST_F(PhysicsTest, InterpolationSmoothsTheDrawnPoseWithoutChangingTheSimulation) {
  Rigidbody* plain = Ball("Plain", {0, 20, 0});
  Rigidbody* smooth = Ball("Smooth", {5, 20, 0});
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  bool sawInBetween = false;
  for (int frame = 0; frame < 60; ++frame) {
    // A frame of 1/60 s is shorter than the 0.02 s step, so the two do not line up. Two frames
    // make 0.033 s: one whole step and two thirds of the next, which gives interpolation something
    // to blend.
    world.RunFrame(1.0 / 60);
    // Both balls fall from the same height, so equality must be exact: interpolation may affect
    // the transform but not the body.
    ASSERT_EQ(plain->position().y, smooth->position().y);
    EXPECT_EQ(plain->transform().position().y, plain->position().y);
    // falling: the drawn pose trails the simulated one by at most one step
    const float drawn = smooth->transform().position().y;
    EXPECT_GE(drawn, smooth->position().y);
    // The velocity is negative while falling, so -velocity * step is the distance of the last
    // step. At 9.8 m/s that is about 0.2 m.
    EXPECT_LE(drawn, smooth->position().y - smooth->velocity().y * kStep + 0.01f);
    // Without this, a drawn pose that always equalled the simulated one would pass both bounds.
    sawInBetween |= drawn > smooth->position().y;
  }
  EXPECT_TRUE(sawInBetween);
}

TEST_F(PhysicsTest, BulletSideHooksRunInsideTheStepAndFollowTheBodysLife) {
  Rigidbody* car = Ball("Car", {0, 0, 0}, false);
  Box("Gate", {0, 0, 10}, {1, 1, 1}, true);
  // Read before any step: the Bullet body must exist as soon as the components are in place.
  btRigidBody* body = bullet::Body(*car);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(bullet::RigidbodyOf(body), car);
  EXPECT_EQ(bullet::ColliderOf(body)->gameObject(), car->gameObject());
  int triggers = 0;
  const auto& objects = bullet::DynamicsWorld(physics).getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) triggers += bullet::IsTrigger(objects[i]);
  EXPECT_EQ(triggers, 1);

  int steps = 0;
  const int hook = physics.AddPreStepCallback([&](double dt) {
    ++steps;
    EXPECT_EQ(dt, kStep);
    // set just before the step: the same step moves by it
    if (btRigidBody* b = bullet::Body(*car)) b->setLinearVelocity(btVector3(1, 0, 0));
  });
  std::vector<btRigidBody*> removed;
  const int watch = bullet::AddBodyRemovedCallback(physics, [&](Rigidbody& rb, btRigidBody& b) {
    EXPECT_EQ(&rb, car);
    removed.push_back(&b);
  });
  Step(1);
  EXPECT_EQ(steps, 1);
  // At 1 m/s one step moves 0.02 m. A hook run after the step would leave the ball at 0.
  EXPECT_NEAR(car->position().x, kStep, 1e-6);

  car->gameObject()->SetActive(false);
  // Checked with no step in between, so the removal callback has to run inside SetActive(false),
  // with the same pointer that Body() returned earlier.
  EXPECT_EQ(removed, std::vector<btRigidBody*>{body});
  EXPECT_EQ(bullet::Body(*car), nullptr);
  car->gameObject()->SetActive(true);
  // Only non-null is required, not the old address: code that uses the Bullet body should fetch it
  // again after a reactivation.
  EXPECT_NE(bullet::Body(*car), nullptr);

  physics.RemovePreStepCallback(hook);
  bullet::RemoveBodyRemovedCallback(physics, watch);
  Step(3);
  // Neither counter may move once its callback is removed, though three steps and another
  // deactivation follow.
  EXPECT_EQ(steps, 1);
  car->gameObject()->SetActive(false);
  EXPECT_EQ(removed.size(), 1u);
}

/// A pile of boxes and balls tumbling onto a floor, stepped in a fresh world.
std::vector<float> RunPile() {
  // A local world, so nothing such as leftover contacts or unspent frame time carries over from
  // one run to the next.
  World w;
  PhysicsWorld::Install(w);
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 8; ++i) {
    GameObject* o = GameObject::Create("Body" + std::to_string(i));
    // The small sideways offsets and differing tilts make the stack topple. Body 4, for example,
    // starts at (0.3, 6.4, 0), turned by 40 and 100 degrees about x and y.
    o->transform().SetPosition({0.3f * (i % 3), 2.0f + 1.1f * i, 0.2f * (i % 2)});
    o->transform().SetEulerAngles({10.0f * i, 25.0f * i, 5.0f});
    if (i % 2) o->AddComponent<SphereCollider>();
    else o->AddComponent<BoxCollider>();
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  bodies[0]->SetVelocity({1, 0, 0.5f});
  for (int i = 0; i < 300; ++i) w.RunFrame(1.0 / 60);
  std::vector<float> out;
  for (Rigidbody* rb : bodies) {
    const Vec3 p = rb->transform().position();
    const Quat q = rb->transform().rotation();
    // Seven floats per body, 56 for the eight; index 1 is therefore the height of body 0.
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(PhysicsDeterminismTest, TheSameScenarioGivesBitIdenticalPoses) {
  const std::vector<float> first = RunPile();
  const std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes, which is stricter than float equality: 0 and -0 would count as different.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // the pile did tumble: not every body stayed where it was dropped
  EXPECT_LT(first[1], 1.5f);
}

}  // namespace
}  // namespace torvane::engine
