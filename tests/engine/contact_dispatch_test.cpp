/*
 * Runs a small physics world step by step and checks the trigger and contact messages its objects
 * record, both those a step finds and those a script reports through ContactDispatch. The fixture
 * builds static boxes and a floating body, and the recording components keep messages in arrival
 * order. Most tests step first, clear the records or start with none, make one dispatch call, then
 * step again to see whether the pair is kept, ended or repeated. The last test makes no dispatch
 * call and follows a sleeping body through the same records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_access.h"
#include "engine/physics/collision.h"
#include "engine/physics/contact_dispatch.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

/// Appends what its object receives.
class Received : public Component {
 public:
  // Trigger messages fill just the first two fields, so normal and relativeVelocity stay zero for
  // "enter" and "exit".
  struct Event {
    std::string kind, other;
    Vec3 normal{0}, relativeVelocity{0};
  };
  std::vector<Event> events;
  void OnTriggerEnter(Collider& o) override { events.push_back({"enter", o.gameObject()->name()}); }
  void OnTriggerExit(Collider& o) override { events.push_back({"exit", o.gameObject()->name()}); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back({"contact", c.gameObject->name(), c.normal, c.relativeVelocity});
  }
  // Flattens the record to strings such as "enter:Gate", so one comparison checks kind, partner,
  // order and count together.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Event& e : events) out.push_back(e.kind + ":" + e.other);
    return out;
  }
};

class ContactDispatchTest : public ::testing::Test {
 protected:
  // Each frame is given exactly one fixed delta, so n counts physics steps: 40 steps at 4 m/s
  // cover 3.2 m.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(World::kFixedDeltaTime);
  }
  // Adds no Rigidbody, so the box stays where it is put unless a test moves it.
  static BoxCollider* Box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
  }
  /// A body without gravity whose collider sits on a child object.
  Collider* FloatingBody(const Vec3& at) {
    GameObject* body = GameObject::Create("Body");
    body->transform().SetPosition(at);
    // Body and child get separate records, which lets a test tell who heard a message. A second
    // call would redirect both pointers to the newer objects.
    bodyLog = body->AddComponent<Received>();
    GameObject* shape = GameObject::Create("Shape");
    shape->transform().SetParent(&body->transform(), false);
    shapeLog = shape->AddComponent<Received>();
    auto* c = shape->AddComponent<SphereCollider>();
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    return c;
  }

  // Must be declared before physics, whose initializer installs into it; members are initialized
  // in declaration order.
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  // Both records are null until FloatingBody runs, so tests that build their own bodies must not
  // read them.
  Received* bodyLog = nullptr;
  Received* shapeLog = nullptr;
};

TEST_F(ContactDispatchTest, TriggerEnterReachesBothSidesOnceAndTheStepAddsNoSecond) {
  Collider* mine = FloatingBody({0, 0, 0});
  BoxCollider* gate = Box("Gate", {0, 0, 0}, {4, 4, 4}, true);
  auto* gateLog = gate->gameObject()->AddComponent<Received>();
  Steps(1);
  bodyLog->events.clear();
  shapeLog->events.clear();
  gateLog->events.clear();
  // The pair the step has already found is not the point here: a fresh one is.
  BoxCollider* second = Box("Second Gate", {0, 0, 0}, {3, 3, 3}, true);
  auto* secondLog = second->gameObject()->AddComponent<Received>();
  // The call itself delivers the messages: the three records are compared before another step
  // runs.
  ASSERT_TRUE(ContactDispatch::TriggerEnter(*mine, *second));
  EXPECT_EQ(shapeLog->Kinds(), std::vector<std::string>{"enter:Second Gate"});
  EXPECT_EQ(bodyLog->Kinds(), std::vector<std::string>{"enter:Second Gate"}) << "the body's object hears it too";
  // The gate is told of "Shape", the object holding the collider, and not of the body above it.
  EXPECT_EQ(secondLog->Kinds(), std::vector<std::string>{"enter:Shape"});

  Steps(20);
  EXPECT_EQ(shapeLog->Kinds(), std::vector<std::string>{"enter:Second Gate"}) << "still inside: no second enter";
  EXPECT_TRUE(gateLog->events.empty());

  // The collider sits on the child, so the parent is what has to move. At x = 50 it is clear of
  // both gates, which reach only to 2 and 1.5, and each owes one exit.
  mine->gameObject()->transform().parent()->SetPosition({50, 0, 0});
  Steps(2);
  EXPECT_EQ(shapeLog->Kinds(), (std::vector<std::string>{"enter:Second Gate", "exit:Gate", "exit:Second Gate"}));
}

TEST_F(ContactDispatchTest, AScriptedEnterFarFromTheVolumeEndsAtTheNextStep) {
  Collider* mine = FloatingBody({0, 0, 0});
  // Spans x from 29 to 31, far from the body at the origin, so stepping alone would never produce
  // this enter.
  BoxCollider* gate = Box("Gate", {30, 0, 0}, {2, 2, 2}, true);
  Steps(1);
  ASSERT_TRUE(ContactDispatch::TriggerEnter(*mine, *gate));
  Steps(1);
  EXPECT_EQ(shapeLog->Kinds(), (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
}

TEST_F(ContactDispatchTest, ContactEnterCarriesNormalAndRelativeVelocityForEachSide) {
  Collider* mine = FloatingBody({0, 0, 0});
  mine->gameObject()->transform().parent()->gameObject().GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
  // One unit thick around z = 10, so its near face is at 9.5, the contact point passed below. At 5
  // m/s a single step leaves the body far short of it, and the one event comes from the call.
  BoxCollider* wall = Box("Wall", {0, 0, 10}, {4, 4, 1}, false);
  auto* wallLog = wall->gameObject()->AddComponent<Received>();
  Steps(1);
  ASSERT_TRUE(ContactDispatch::ContactEnter(*mine, *wall, {0, 0, 9.5f}, {0, 0, -1}));
  ASSERT_EQ(shapeLog->events.size(), 1u);
  EXPECT_EQ(shapeLog->events[0].normal, Vec3(0, 0, -1));
  // Relative velocity is the other side's minus the receiver's own: 0 - 5 = -5 for the body, 5 - 0
  // = 5 for the wall. The normal is flipped for the wall in the same way.
  EXPECT_NEAR(shapeLog->events[0].relativeVelocity.z, -5, 1e-3f) << "the wall closes in on the body";
  ASSERT_EQ(wallLog->events.size(), 1u);
  EXPECT_EQ(wallLog->events[0].other, "Shape");
  EXPECT_EQ(wallLog->events[0].normal, Vec3(0, 0, 1));
  EXPECT_NEAR(wallLog->events[0].relativeVelocity.z, 5, 1e-3f);
}

TEST_F(ContactDispatchTest, AReportedTouchIsNotReportedAgainByTheStep) {
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
  GameObject* ball = GameObject::Create("Ball");
  ball->transform().SetPosition({0, 0.5f, 0});
  auto* log = ball->AddComponent<Received>();
  auto* sphere = ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>();
  Steps(30);
  ASSERT_EQ(log->Kinds(), std::vector<std::string>{"contact:Floor"});
  // a block put against the resting ball; the step would find the touch, but it was reported
  BoxCollider* block = Box("Block", {0.9f, 0.5f, 0}, {0.8f, 1, 1}, false);
  // The block spans x from 0.5 to 1.3, so its face meets the reported point at 0.5. Clearing drops
  // the floor contact and leaves the block's as the only one expected.
  log->events.clear();
  ASSERT_TRUE(ContactDispatch::ContactEnter(*sphere, *block, {0.5f, 0.5f, 0}, {-1, 0, 0}));
  Steps(30);
  EXPECT_EQ(log->Kinds(), std::vector<std::string>{"contact:Block"});
}

TEST_F(ContactDispatchTest, NothingIsSentToOrFromAnInactiveObject) {
  Collider* mine = FloatingBody({0, 0, 0});
  BoxCollider* gate = Box("Gate", {0, 0, 0}, {2, 2, 2}, true);
  gate->gameObject()->SetActive(false);
  // Emptied first so that the "/Gate" found below can only come from the refused call.
  Log::Clear();
  EXPECT_FALSE(ContactDispatch::TriggerEnter(*mine, *gate));
  EXPECT_TRUE(shapeLog->events.empty());
  EXPECT_TRUE(Log::Contains("/Gate"));
}

// A crate that fell asleep on the floor, inside a pad, with a zone of its own around it: while it
// sleeps its zone is left alone by Bullet and its pairs stay as they were, with no exit and no second
// enter; a ball that rolls into the zone is met; moved from code, the crate and its zone go along.
TEST_F(ContactDispatchTest, ASleepingBodyKeepsItsPairsAndStillMeetsWhatMoves) {
  Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
  Box("Pad", {0, 0.5f, 0}, {4, 1, 4}, true);
  GameObject* crate = GameObject::Create("Crate");
  crate->transform().SetPosition({0, 0.5f, 0});
  crate->AddComponent<BoxCollider>();
  auto* crateLog = crate->AddComponent<Received>();
  auto* rb = crate->AddComponent<Rigidbody>();
  GameObject* zone = GameObject::Create("Zone");
  zone->transform().SetParent(&crate->transform(), false);
  auto* sphere = zone->AddComponent<SphereCollider>();
  sphere->SetRadius(2);
  sphere->SetIsTrigger(true);
  int steps = 0;
  // The step limit turns a crate that never sleeps into a failed assertion instead of an endless
  // loop.
  while (bullet::Body(*rb)->isActive() && steps < 1000) {
    Steps(1);
    ++steps;
  }
  ASSERT_FALSE(bullet::Body(*rb)->isActive()) << "the crate never fell asleep";
  const btCollisionObject* zoneObject = nullptr;
  btDiscreteDynamicsWorld& bt = bullet::DynamicsWorld(physics);
  // Bullet holds the zone as a collision object of its own, found here by mapping each object back
  // to its collider.
  for (int i = 0; i < bt.getNumCollisionObjects(); ++i)
    if (bullet::ColliderOf(bt.getCollisionObjectArray()[i], -1) == sphere) zoneObject = bt.getCollisionObjectArray()[i];
  ASSERT_NE(zoneObject, nullptr);
  Steps(2);
  EXPECT_FALSE(zoneObject->isActive()) << "the zone rests with its body";
  const std::vector<std::string> settled = crateLog->Kinds();
  // Searched for and not compared whole, because landing on the floor may be recorded as well.
  EXPECT_NE(std::find(settled.begin(), settled.end(), "enter:Pad"), settled.end());

  crateLog->events.clear();
  Steps(100);
  EXPECT_TRUE(crateLog->events.empty()) << "resting pairs neither end nor begin again";

  GameObject* ball = GameObject::Create("Ball");
  ball->transform().SetPosition({5, 0.5f, 0});
  // The ball meets the zone when their centres are 2 + 0.5 = 2.5 apart. It starts at 5 and ends
  // near 5 - 3.2 = 1.8, inside that distance.
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  auto* ballBody = ball->AddComponent<Rigidbody>();
  ballBody->SetUseGravity(false);
  ballBody->SetVelocity({-4, 0, 0});
  Steps(40);  // 3.2 m: into the zone, short of the crate
  EXPECT_EQ(crateLog->Kinds(), (std::vector<std::string>{"enter:Ball"})) << "met by what moves, asleep or not";
  // Two steps let the ball's departure play out, and the clear that follows discards it, leaving
  // the pad's exit alone to be checked.
  Destroy(ball);
  Steps(2);

  crateLog->events.clear();
  crate->transform().SetPosition({10, 0.5f, 0});  // out of the pad
  Steps(2);
  EXPECT_TRUE(bullet::Body(*rb)->isActive()) << "moving it from code wakes it";
  // Only the crate was moved; the zone's Bullet transform has to follow its parent to x = 10.
  EXPECT_NEAR(zoneObject->getWorldTransform().getOrigin().x(), 10, 0.05);
  EXPECT_EQ(crateLog->Kinds(), (std::vector<std::string>{"exit:Pad"}));
}

}  // namespace
}  // namespace torvane::engine
