// Small resting statics share one Bullet object per patch of ground. Gameplay counts contact enters
// (obstacles hit, police contacts), so a touch that lasts must stay one enter against them, whatever
// else happens in the patch meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

/// Counts the contact enters its object receives, by the other object's name.
class EnterCount : public Component {
 public:
  std::map<std::string, int> byName;
  void OnCollisionEnter(const Collision& c) override { ++byName[c.gameObject->name()]; }
};

class StaticGroupContactTest : public ::testing::Test {
 protected:
  static GameObject* Prop(const std::string& name, const Vec3& at, const Vec3& size) {
    GameObject* o = GameObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  /// A car-sized box body; its object counts what it meets.
  Rigidbody* Car(const Vec3& at) {
    GameObject* o = GameObject::Create("Car");
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    log = o->AddComponent<EnterCount>();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(1200);
    return rb;
  }
  static GameObject* Below(float x, float z) {
    RaycastHit hit;
    if (!Physics::Raycast({x, 50, z}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit)) return nullptr;
    return hit.gameObject();
  }
  static void Step() { World::Current().RunFrame(World::kFixedDeltaTime); }

  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);
  EnterCount* log = nullptr;
};

TEST_F(StaticGroupContactTest, ARestingTouchIsOneEnterWhateverElseHappensInItsPatch) {
  enum class Meanwhile { kNothing, kPropsAdded, kPropsRemoved, kPropMoved };
  struct Case {
    const char* name;
    Meanwhile meanwhile;
    bool asleep;  // the pair is then not processed again while the patch changes
  };
  const Case cases[] = {
      {"nothing", Meanwhile::kNothing, false},
      {"props added", Meanwhile::kPropsAdded, false},
      {"props added, car asleep", Meanwhile::kPropsAdded, true},
      {"props removed", Meanwhile::kPropsRemoved, false},
      {"props removed, car asleep", Meanwhile::kPropsRemoved, true},
      {"a prop moved each step", Meanwhile::kPropMoved, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World scene;  // current until the case ends
    PhysicsWorld::Install(scene);
    // props that joined the patch first: removing them hands their places to the floor and the wall
    std::vector<GameObject*> early;
    for (int i = 0; i < 6; ++i) early.push_back(Prop("Early" + std::to_string(i), {30.0f + 2.0f * i, 0.5f, 30}, {1, 1, 1}));
    GameObject* floor = Prop("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* wall = Prop("Wall", {1.5f, 0.5f, 0}, {1, 1, 4});  // flush with the car's side
    Rigidbody* car = Car({0, 0.5f, 0});
    for (int i = 0; i < 60; ++i) Step();
    ASSERT_EQ(log->byName, (std::map<std::string, int>{{"Floor", 1}, {"Wall", 1}}));
    if (c.asleep) car->Sleep();

    for (int i = 0; i < 240; ++i) {
      switch (c.meanwhile) {
        case Meanwhile::kNothing: break;
        case Meanwhile::kPropsAdded:
          if (i % 10 == 0) Prop("Late" + std::to_string(i), {30.0f + 0.1f * i, 0.5f, 40}, {1, 1, 1});
          break;
        case Meanwhile::kPropsRemoved:
          if (i % 20 == 0 && !early.empty()) {
            Destroy(early.front());
            early.erase(early.begin());
          }
          break;
        case Meanwhile::kPropMoved: early[0]->transform().SetPosition({30, 0.5f, 30.0f + 0.01f * i}); break;
      }
      Step();
      if (c.asleep && i == 180) car->WakeUp();
    }
    EXPECT_EQ(log->byName, (std::map<std::string, int>{{"Floor", 1}, {"Wall", 1}}));
    EXPECT_EQ(Below(1.5f, 0), wall);
    EXPECT_EQ(Below(-5, 5), floor);
    EXPECT_NEAR(car->position().x, 0, 0.01f);
  }
}

TEST_F(StaticGroupContactTest, ABodySlidingAlongARowOfPropsMeetsEachOnce) {
  // a crash barrier of 2 m sections, flush with the side of a car sliding along it
  constexpr int kSections = 16;
  for (int i = 0; i < kSections; ++i) Prop("Barrier" + std::to_string(i), {1.5f, 0.5f, 2.0f * i}, {1, 1, 2});
  Rigidbody* car = Car({0, 0.5f, 0});
  car->SetUseGravity(false);
  car->SetFreezeRotation(true);
  car->SetVelocity({0, 0, 6});
  for (int i = 0; i < 200; ++i) {
    car->AddForce({1, 0, 0}, ForceMode::Acceleration);  // leaning on the barrier
    Step();
  }
  const float front = car->position().z + 2;
  ASSERT_GT(front, 16.0f) << "the car slid along most of the barrier";
  std::map<std::string, int> once;  // every section the car has reached, each one enter
  for (int i = 0; i < kSections && 2.0f * i - 1 < front; ++i) once["Barrier" + std::to_string(i)] = 1;
  EXPECT_EQ(log->byName, once);
}

}  // namespace
}  // namespace torvane::engine
