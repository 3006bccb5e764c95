// A body with several colliders meets a trigger or a solid as one thing: one enter and one exit per
// pass, one contact per touch, whichever steps its colliders reach the other side in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/contact_dispatch.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

class Counts : public Component {
 public:
  int enters = 0, exits = 0, contacts = 0;
  std::vector<std::string> others;
  void OnTriggerEnter(Collider& o) override {
    ++enters;
    others.push_back(o.gameObject()->name());
  }
  void OnTriggerExit(Collider&) override { ++exits; }
  void OnCollisionEnter(const Collision& c) override {
    ++contacts;
    others.push_back(c.gameObject->name());
  }
};

struct Pass {
  float kmh;
  /// Where in a step's travel the body starts, as a fraction: moves each collider's first touch
  /// across the step boundaries.
  float phase;
  /// The second box sits this far ahead of the body's own (0: a shell around it, as a car's hit box).
  float lead;
};

std::string Name(const Pass& p) {
  return std::to_string(static_cast<int>(p.kmh)) + "kmh_phase" + std::to_string(static_cast<int>(p.phase * 100)) +
         "_lead" + std::to_string(static_cast<int>(p.lead * 100));
}

class ContactIdentityTest : public ::testing::TestWithParam<Pass> {
 protected:
  ContactIdentityTest() { Log::SetEchoToStderr(false); }

  /// A car-sized body gliding along +z without gravity: its own box, and a second box on a child.
  GameObject* Car(float z) {
    const Pass& p = GetParam();
    GameObject* car = GameObject::Create("Car");
    car->transform().SetPosition({0, 1, z});
    car->AddComponent<BoxCollider>()->SetSize({1.8f, 0.7f, 4.2f});
    GameObject* shell = GameObject::Create("Hitbox");
    shell->transform().SetParent(&car->transform(), false);
    shell->transform().SetLocalPosition({0, 0, p.lead});
    shell->AddComponent<BoxCollider>()->SetSize({1.9f, 0.8f, 4.3f});
    auto* body = car->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetFreezeRotation(true);
    carLog = car->AddComponent<Counts>();
    return car;
  }

  static Counts* Box(const std::string& name, float z, const Vec3& size, bool trigger) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition({0, 1, z});
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return o->AddComponent<Counts>();
  }

  /// Starts the car `gap` metres short of z = 0 plus the case's phase, at the case's speed, and runs
  /// `seconds`, holding the speed while it is not stopped by something solid.
  void Drive(GameObject* car, double seconds, bool holdSpeed) {
    const float speed = GetParam().kmh / 3.6f;
    auto* body = car->GetComponent<Rigidbody>();
    world.RunFrame(World::kFixedDeltaTime);
    body->SetVelocity({0, 0, speed});
    for (double t = 0; t < seconds; t += World::kFixedDeltaTime) {
      if (holdSpeed) body->SetVelocity({0, 0, speed});
      world.RunFrame(World::kFixedDeltaTime);
    }
  }

  float StartZ(float gap) const {
    const Pass& p = GetParam();
    return -gap - p.phase * (p.kmh / 3.6f) * static_cast<float>(World::kFixedDeltaTime);
  }

  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  Counts* carLog = nullptr;
};

TEST_P(ContactIdentityTest, ALineIsCrossedOnceWhateverStepsTheCollidersCrossItIn) {
  GameObject* car = Car(StartZ(6));
  Counts* line = Box("Line", 0, {16, 4, 1}, true);
  const double seconds = 16.0 / (GetParam().kmh / 3.6f);  // well past the line
  Drive(car, seconds, true);
  ASSERT_GT(car->transform().position().z, 8) << "the car crossed the line";
  EXPECT_EQ(line->enters, 1);
  EXPECT_EQ(line->exits, 1);
  EXPECT_EQ(carLog->enters, 1);
  EXPECT_EQ(carLog->exits, 1);
}

TEST_P(ContactIdentityTest, ASolidIsTouchedOnceWhenTheCarRunsIntoIt) {
  GameObject* car = Car(StartZ(4));
  Counts* rock = Box("Rock", 0, {3, 3, 1}, false);
  Drive(car, 1.0, false);
  EXPECT_EQ(rock->contacts, 1);
  EXPECT_EQ(carLog->contacts, 1);
  (void)car;
}

INSTANTIATE_TEST_SUITE_P(Speeds, ContactIdentityTest,
                         ::testing::Values(Pass{18, 0, 0}, Pass{18, 0.5f, 0}, Pass{30, 0, 0}, Pass{30, 0.3f, 0},
                                           Pass{30, 0.7f, 0}, Pass{80, 0, 0}, Pass{80, 0.5f, 0}, Pass{18, 0, 0.3f},
                                           Pass{30, 0.5f, 0.6f}, Pass{80, 0.25f, 0.6f}, Pass{80, 0.9f, 1.1f}),
                         [](const ::testing::TestParamInfo<Pass>& p) { return Name(p.param); });

class ContactIdentityRulesTest : public ::testing::Test {
 protected:
  ContactIdentityRulesTest() { Log::SetEchoToStderr(false); }
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
};

// Separate static colliders stay separate things: a body inside two triggers is in each of them.
TEST_F(ContactIdentityRulesTest, TwoStaticTriggersAreTwoThingsAndABodyLeavesEachOnce) {
  GameObject* car = GameObject::Create("Car");
  car->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  auto* body = car->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  auto* log = car->AddComponent<Counts>();
  for (const char* name : {"A", "B"}) {
    GameObject* o = GameObject::Create(name);
    auto* b = o->AddComponent<BoxCollider>();
    b->SetSize({3, 3, 3});
    b->SetIsTrigger(true);
  }
  world.RunFrame(World::kFixedDeltaTime);
  world.RunFrame(World::kFixedDeltaTime);
  EXPECT_EQ(log->enters, 2);
  car->transform().SetPosition({0, 0, 20});
  world.RunFrame(World::kFixedDeltaTime);
  world.RunFrame(World::kFixedDeltaTime);
  EXPECT_EQ(log->exits, 2);
}

// A collider that goes away while its body's other collider still overlaps ends nothing: the body is
// still inside, and leaves once, later.
TEST_F(ContactIdentityRulesTest, TheBodyStaysInsideWhileAnyOfItsCollidersDoes) {
  GameObject* car = GameObject::Create("Car");
  car->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  GameObject* shell = GameObject::Create("Shell");
  shell->transform().SetParent(&car->transform(), false);
  shell->AddComponent<BoxCollider>()->SetSize({1.2f, 1.2f, 1.2f});
  auto* body = car->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  GameObject* zone = GameObject::Create("Zone");
  auto* z = zone->AddComponent<BoxCollider>();
  z->SetSize({4, 4, 4});
  z->SetIsTrigger(true);
  auto* log = zone->AddComponent<Counts>();
  world.RunFrame(World::kFixedDeltaTime);
  world.RunFrame(World::kFixedDeltaTime);
  ASSERT_EQ(log->enters, 1);
  ASSERT_EQ(log->others.front(), "Shell") << "the deepest collider opens the contact";
  shell->SetActive(false);
  world.RunFrame(World::kFixedDeltaTime);
  EXPECT_EQ(log->exits, 0);
  shell->SetActive(true);
  world.RunFrame(World::kFixedDeltaTime);
  world.RunFrame(World::kFixedDeltaTime);
  EXPECT_EQ(log->enters, 1) << "it never left";
  car->transform().SetPosition({0, 0, 30});
  world.RunFrame(World::kFixedDeltaTime);
  world.RunFrame(World::kFixedDeltaTime);
  EXPECT_EQ(log->exits, 1);
}

}  // namespace
}  // namespace torvane::engine
