/*
 * Checks that work on an object lands in the world that owns it, even while another world is
 * current. The fixture keeps two live worlds, and its probe component sits on an object of the
 * first while the second is current. The tests change that object, then mostly run the second
 * world's frame to show the probe's counters stay put, and the first world's frame to show them
 * move. The last test turns to per-world systems and to what happens when a world has none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/run_context.h"
#include "engine/scene/per_world.h"
#include "engine/physics/physics_world.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

/// Counts what its world does to it.
class WorldProbe : public Component {
 public:
  int enables = 0, disables = 0, updates = 0, pings = 0, destroyed = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void Update() override { ++updates; }
  void OnDestroy() override { ++destroyed; }
  void Ping() { ++pings; }
  static void Register(TypeBuilder<WorldProbe>& t) { t.Op("Ping", &WorldProbe::Ping); }
};
// The constant exists for its initializer, which registers the probe before main runs the tests.
// Invoke later reaches Ping by the name given in Register.
const bool kProbeRegistered = RegisterComponent<WorldProbe>("TestWorldProbe");

template <class List>
bool Holds(const List& list, const GameObject* o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

// Two live worlds, the second one current (as a host's new world is while an old one winds down):
// everything done to an object of the first acts on the first alone.
class TwoWorldsTest : public ::testing::Test {
 protected:
  // Order matters: members are built top to bottom, so b, made last, is the current world when the
  // objects and the probe are created.
  World a;
  World b;  // current from here on
  GameObject* parent = a.CreateObject("parent");
  GameObject* child = a.CreateObject("child");
  GameObject* bystander = b.CreateObject("bystander");
  WorldProbe* probe = child->AddComponent<WorldProbe>();

  void SetUp() override {
    ASSERT_EQ(&World::Current(), &b);
    child->transform().SetParent(&parent->transform());
  }
  void ExpectBUntouched() {
    // Comparing the whole list catches a stray root as well as a lost bystander.
    EXPECT_EQ(b.roots(), std::deque<GameObject*>{bystander});
    EXPECT_EQ(bystander->transform().childCount(), 0u);
  }
};

TEST_F(TwoWorldsTest, ReparentingAndSiblingOrderStayInTheObjectsWorld) {
  child->transform().SetParent(nullptr);
  EXPECT_TRUE(Holds(a.roots(), child));
  child->transform().SetSiblingIndex(0);
  EXPECT_EQ(a.roots().front(), child);
  EXPECT_EQ(child->transform().GetSiblingIndex(), 0);
  ExpectBUntouched();
}

TEST_F(TwoWorldsTest, ActivationAndComponentsRunInTheObjectsWorld) {
  // Building the fixture may already have enabled the probe, so only the increase is checked.
  const int enabled = probe->enables;
  child->SetActive(false);
  EXPECT_EQ(probe->disables, 1);
  child->SetActive(true);
  EXPECT_EQ(probe->enables, enabled + 1);
  b.RunFrame(0.02);
  EXPECT_EQ(probe->updates, 0) << "another world's frame updated the object";
  a.RunFrame(0.02);
  EXPECT_EQ(probe->updates, 1);
  auto* late = parent->AddComponent<WorldProbe>();
  a.RunFrame(0.02);
  EXPECT_EQ(late->updates, 1) << "a component added while another world was current never updated";
  ExpectBUntouched();
}

TEST_F(TwoWorldsTest, InvokesAndRoutinesAreScheduledInTheObjectsWorld) {
  probe->Invoke("Ping", 0);
  EXPECT_TRUE(probe->IsInvoking("Ping"));
  b.RunFrame(0.02);
  EXPECT_EQ(probe->pings, 0);
  a.RunFrame(0.02);
  EXPECT_EQ(probe->pings, 1);
  // A 0.05 frame spans several 0.01 periods, so a repeat that survived the cancel would raise
  // pings above 1.
  probe->InvokeRepeating("Ping", 0.01, 0.01);
  probe->CancelInvoke("Ping");
  a.RunFrame(0.05);
  EXPECT_EQ(probe->pings, 1);
}

TEST_F(TwoWorldsTest, InstantiateCopiesIntoTheOriginalsOrTheParentsWorld) {
  GameObject* copy = Instantiate(*parent);
  EXPECT_EQ(copy->world(), &a);
  EXPECT_TRUE(Holds(a.roots(), copy));
  ASSERT_EQ(copy->transform().childCount(), 1u);
  EXPECT_EQ(copy->transform().GetChild(0)->gameObject().world(), &a);
  // The original lives in a and the given parent in b; the parent decides.
  GameObject* intoB = Instantiate(*child, &bystander->transform());
  EXPECT_EQ(intoB->world(), &b);
  EXPECT_FALSE(Holds(a.roots(), intoB));
}

TEST_F(TwoWorldsTest, DestroyingRunsAtTheEndOfTheObjectsWorldsFrame) {
  Destroy(child);
  b.RunFrame(0.02);
  EXPECT_EQ(probe->destroyed, 0) << "another world's frame destroyed the object";
  a.RunFrame(0.02);
  // Checked through the parent, since the probe may be gone once its object is destroyed.
  EXPECT_EQ(parent->transform().childCount(), 0u);
  ExpectBUntouched();
}

TEST_F(TwoWorldsTest, EachWorldOwnsItsSystemsAndAnAccessorMakesNone) {
  // The test run installs physics in every world it makes; each has its own.
  PhysicsWorld* pa = PerWorld<PhysicsWorld>::Find(a);
  PhysicsWorld* pb = PerWorld<PhysicsWorld>::Find(b);
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(&PhysicsWorld::Current(), pb);

  WorldSystems none;
  RunContext::Current().Provide<WorldSystems>(none);
  {
    // Current until the block ends, so the accessor below looks here and not in b.
    World bare;
    EXPECT_EQ(PerWorld<PhysicsWorld>::Find(bare), nullptr);
    EXPECT_THROW(PhysicsWorld::Current(), MissingService);
    // Asked again because the throwing call could have created the system on its way.
    EXPECT_EQ(PerWorld<PhysicsWorld>::Find(bare), nullptr) << "an accessor made the physics up";
  }
  EXPECT_EQ(&PhysicsWorld::Current(), pb);
}

}  // namespace
}  // namespace torvane::engine
