// What the frame skips must never be stale: cached world poses, static colliders that are only
// re-placed when they move, and per-callback component lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/frame_profile.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

constexpr double kStep = World::kFixedDeltaTime;

/// The world matrix from the local poses alone, walking up the tree: what a cache must equal.
glm::mat4 ReferenceMatrix(const Transform& t) {
  // Scale applies first, then rotation, then translation. The parent's matrix goes on the left, so
  // the product takes a local point up through each ancestor to world space.
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                          glm::scale(glm::mat4(1.0f), t.localScale());
  return t.parent() ? ReferenceMatrix(*t.parent()) * local : local;
}

// Rotations are multiplied separately instead of being taken from the matrix, because uneven scale
// under a rotated child puts shear into the matrix. Normalising at each level below the root keeps
// rounding errors from building up.
Quat ReferenceRotation(const Transform& t) {
  return t.parent() ? glm::normalize(ReferenceRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}

void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what) {
  // The tolerance grows with the expected vector: 0.001 near zero, 0.01 at length 9. Float error
  // in deep or distant poses grows the same way.
  EXPECT_NEAR(glm::length(a - b), 0, 1e-3f * (1 + glm::length(b))) << what;
}

/// A small fixed-seed generator, so every run makes the same moves.
class Lcg {
 public:
  std::uint32_t Next() {
    // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus. The shift keeps the
    // top 31 bits, since the low bits of such a generator repeat after short periods.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  // Yields one of 10000 evenly spaced values from lo up to just below hi. Range(-5, 5) moves in
  // steps of 0.001 and ends at 4.999.
  float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 10000) / 10000.0f; }

 private:
  std::uint64_t state_ = 99;
};

// The reads between the writes matter as much as the writes: each one fills the caches that the
// next change has to invalidate.
TEST(TransformCacheTest, MovingAnAncestorMovesEveryCachedDescendant) {
  World world;
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  mid->transform().SetParent(&root->transform(), false);
  leaf->transform().SetParent(&mid->transform(), false);
  mid->transform().SetLocalPosition({0, 0, 2});
  leaf->transform().SetLocalPosition({1, 0, 0});
  ExpectNear(leaf->transform().position(), {1, 0, 2}, "before");  // now cached

  root->transform().SetPosition({10, 0, 0});
  ExpectNear(leaf->transform().position(), {11, 0, 2}, "after the root moved");
  // A yaw of 90 degrees takes z to x and x to -z. The leaf's offset (1, 0, 2) from the root
  // becomes (2, 0, -1), and adding the root's (10, 0, 0) gives (12, 0, -1).
  root->transform().SetEulerAngles({0, 90, 0});
  ExpectNear(leaf->transform().position(), {12, 0, -1}, "after the root turned");
  ExpectNear(leaf->transform().forward(), {1, 0, 0}, "forward after the root turned");
  // The leaf's local (1, 0, 0) now counts double, so its offset before the turn is (2, 0, 2).
  // Turned, that is (2, 0, -2), which puts the leaf at (12, 0, -2).
  mid->transform().SetLocalScale({2, 2, 2});
  ExpectNear(leaf->transform().lossyScale(), {2, 2, 2}, "scale after the middle grew");
  ExpectNear(leaf->transform().position(), {12, 0, -2}, "after the middle grew");

  // re-parented: follows the new parent, no longer the old one
  GameObject* other = GameObject::Create("other");
  other->transform().SetPosition({0, 5, 0});
  // Passing false keeps the local position, so the leaf lands at (0, 5, 0) + (1, 0, 0).
  leaf->transform().SetParent(&other->transform(), false);
  ExpectNear(leaf->transform().position(), {1, 5, 0}, "under the new parent");
  // Moved far away so that a leftover link to the old chain would show as a large error in x.
  root->transform().SetPosition({-50, 0, 0});
  other->transform().SetPosition({0, 7, 0});
  ExpectNear(leaf->transform().position(), {1, 7, 0}, "the new parent moved, the old one too");
}

// Random edits of a small tree, reading poses in between so that caches fill: after every edit each
// object's world pose equals the one computed from scratch.
TEST(TransformCacheTest, CachedPosesAlwaysEqualPosesComputedFromScratch) {
  World world;
  constexpr int kCount = 8;
  std::array<GameObject*, kCount> objects{};
  for (int i = 0; i < kCount; ++i) objects[i] = GameObject::Create("o" + std::to_string(i));
  // Builds a binary tree: 1 and 2 under 0, 3 and 4 under 1, 5 and 6 under 2, 7 under 3. Edits near
  // the root therefore have several levels of descendants to invalidate.
  for (int i = 1; i < kCount; ++i) objects[i]->transform().SetParent(&objects[(i - 1) / 2]->transform(), false);
  Lcg rng;
  for (int edit = 0; edit < 600; ++edit) {
    Transform& t = objects[rng.Next() % kCount]->transform();
    const Vec3 v(rng.Range(-5, 5), rng.Range(-5, 5), rng.Range(-5, 5));
    switch (rng.Next() % 7) {
      case 0: t.SetLocalPosition(v); break;
      case 1: t.SetPosition(v); break;
      case 2: t.SetLocalEulerAngles(v * 30.0f); break;
      case 3: t.SetRotation(QuatFromEuler(v * 20.0f)); break;
      case 4: t.SetLocalScale(Vec3(rng.Range(0.5f, 2), rng.Range(0.5f, 2), rng.Range(0.5f, 2))); break;
      case 5: {
        // a new parent that is not in its own subtree, or none
        Transform& p = objects[rng.Next() % kCount]->transform();
        // Hanging t under its own descendant would close a loop in the tree, so t becomes a root
        // instead. The random flag exercises both modes of re-parenting.
        if (p.IsChildOf(t)) t.SetParent(nullptr, rng.Next() % 2 == 0);
        else t.SetParent(&p, rng.Next() % 2 == 0);
        break;
      }
      case 6: t.SetLocalPosition(t.localPosition()); break;  // no change at all
    }
    // read a few, so that some caches are clean and some dirty at the next edit
    for (int r = 0; r < 3; ++r) (void)objects[rng.Next() % kCount]->transform().position();
    // A check reads the pose of all objects and so fills their caches. Checking on every fifth
    // edit lets the edits in between meet a mix of clean and dirty caches.
    if (edit % 5 != 0) continue;
    for (GameObject* o : objects) {
      const Transform& ot = o->transform();
      const std::string what = o->name() + " after edit " + std::to_string(edit);
      const glm::mat4 ref = ReferenceMatrix(ot);
      ExpectNear(ot.position(), Vec3(ref[3]), what + " (position)");
      // The w of 1 makes the translation count, so this covers position, rotation and scale
      // together.
      ExpectNear(ot.TransformPoint({1, 2, 3}), Vec3(ref * glm::vec4(1, 2, 3, 1)), what + " (point)");
      // Compares a turned vector and not the quaternions, because q and -q stand for the same
      // rotation.
      ExpectNear(ot.rotation() * Vec3(0, 0, 1), ReferenceRotation(ot) * Vec3(0, 0, 1), what + " (rotation)");
    }
  }
}

TEST(TransformCacheTest, ChangeCountGrowsWithEveryChangeThatMovesTheObject) {
  World world;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child");
  GameObject* sibling = GameObject::Create("sibling");
  child->transform().SetParent(&parent->transform(), false);
  sibling->transform().SetParent(&parent->transform(), false);
  const Transform& t = child->transform();

  // The tests compare counts for equality alone; how far one change raises the count is left open.
  std::uint64_t seen = t.changeCount();
  sibling->transform().SetLocalPosition({3, 0, 0});
  child->transform().SetLocalPosition(child->transform().localPosition());
  EXPECT_EQ(t.changeCount(), seen) << "a sibling's move or a same-value write is no change";
  // two changes in a row with no read in between still read as changed
  parent->transform().SetLocalPosition({1, 0, 0});
  parent->transform().SetLocalPosition({2, 0, 0});
  EXPECT_NE(t.changeCount(), seen);
  // Taking a new baseline after a read proves that reading the count does not stop later changes
  // from being noticed.
  seen = t.changeCount();
  parent->transform().SetLocalPosition({4, 0, 0});
  EXPECT_NE(t.changeCount(), seen) << "changed again after the count was read";
  seen = t.changeCount();
  child->transform().SetParent(&sibling->transform(), true);
  EXPECT_NE(t.changeCount(), seen) << "a new parent";
}

class StaticSyncTest : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics = PhysicsWorld::Install(world);

  static GameObject* Post(const std::string& name, const Vec3& at, GameObject* parent = nullptr) {
    GameObject* o = GameObject::Create(name);
    // The parent is set before the local position, so "at" is relative to the parent if there is
    // one and a world position otherwise.
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->transform().SetLocalPosition(at);
    o->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    return o;
  }
  /// What a ray straight down at (x, z) hits first, or null.
  static GameObject* Below(float x, float z) {
    // Filled by a successful raycast and read just in that case. The ray starts at y 50, so what
    // it finds is the highest collider below that height.
    RaycastHit hit;
    if (!Physics::Raycast({x, 50, z}, {0, -1, 0}, Physics::kInfinity, Physics::kAllLayers, hit)) return nullptr;
    return hit.gameObject();
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world.RunFrame(kStep);
  }
};

/// Moves its object along x by a metre each frame, as a script animating a gate would.
class Slider : public Component {
 public:
  void Update() override { transform().SetPosition(transform().position() + Vec3(1, 0, 0)); }
};

TEST_F(StaticSyncTest, StaticMovedByAScriptIsPlacedAgainEachStep) {
  GameObject* gate = Post("Gate", {0, 0, 0});
  Step();
  ASSERT_EQ(Below(0, 0), gate);
  auto* slider = gate->AddComponent<Slider>();
  Step(3);
  // After three updates the gate is near x 3. The bound of 2.5 ensures that its box, half a metre
  // to each side, has left x 0.
  const float x = gate->transform().position().x;
  ASSERT_GT(x, 2.5f);
  Step();  // the move of the last Update is seen from the next step
  // The step places the collider before Update moves the object on. With x at 3, the box spans 2.5
  // to 3.5 although the transform already reads 4, so the ray is cast at the earlier x.
  EXPECT_EQ(Below(x, 0), gate);
  EXPECT_EQ(Below(0, 0), nullptr);
  slider->SetEnabled(false);
  // Read after the slider is off, so it is the final place. The further steps let the collider
  // catch up with the last move.
  const float rest = gate->transform().position().x;
  Step(3);
  EXPECT_EQ(Below(rest, 0), gate);
}

TEST_F(StaticSyncTest, StaticFollowsItsAncestorsAndNewParents) {
  GameObject* group = GameObject::Create("Group");
  GameObject* post = Post("Post", {2, 0, 0}, group);
  GameObject* idle = Post("Idle", {-20, 0, 0});
  Step();
  ASSERT_EQ(Below(2, 0), post);

  // Nothing on the post itself is written here; the physics has to notice the move through its
  // ancestor.
  group->transform().SetPosition({0, 0, 30});
  Step();
  EXPECT_EQ(Below(2, 30), post) << "the group moved";
  EXPECT_EQ(Below(2, 0), nullptr);

  group->transform().SetEulerAngles({0, 90, 0});
  Step();
  // The yaw turns the post's local (2, 0, 0) into (0, 0, -2), and the group's z of 30 makes that
  // 28.
  EXPECT_EQ(Below(0, 28), post) << "the group turned";

  GameObject* cart = GameObject::Create("Cart");
  cart->transform().SetPosition({40, 0, 0});
  post->transform().SetParent(&cart->transform(), false);
  Step();
  // The local (2, 0, 0) is kept under the cart at x 40, hence 42.
  EXPECT_EQ(Below(42, 0), post) << "a new parent";
  cart->transform().SetPosition({40, 0, 10});
  Step();
  EXPECT_EQ(Below(42, 10), post) << "the new parent moved";
  EXPECT_EQ(Below(-20, 0), idle) << "an idle static stays where it was";
}

TEST_F(StaticSyncTest, RescaledOrReenabledStaticIsPlacedWhereItIsNow) {
  GameObject* post = Post("Post", {0, 0, 0});
  Step();
  // The box now spans x -4 to 4. At its old size it ended at 0.5, so a ray at 3.5 tells the two
  // apart.
  post->transform().SetLocalScale({8, 1, 1});
  Step();
  EXPECT_EQ(Below(3.5f, 0), post) << "rebuilt at its new size";

  auto* box = post->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  // Moved while the collider is off, so enabling it must use the present pose and not the one from
  // before.
  post->transform().SetPosition({0, 0, 20});
  box->SetEnabled(true);
  Step();
  post->transform().SetPosition({0, 0, 40});  // watched again after coming back
  Step();
  EXPECT_EQ(Below(0, 40), post);
  EXPECT_EQ(Below(0, 20), nullptr);
}

/// Remembers which object each contact it receives came from.
class ContactLog : public Component {
 public:
  std::vector<std::string> hits;
  void OnCollisionEnter(const Collision& c) override { hits.push_back(c.gameObject->name()); }
};

// Small resting statics share one Bullet object per patch of ground; each must still answer rays
// and contacts as itself, also after others of its patch left.
TEST_F(StaticSyncTest, StaticsOfOnePatchAnswerAsThemselves) {
  GameObject* ground = GameObject::Create("Ground");
  // The ground's top is at y -1.5 + 0.5 = -1 and the posts reach down to -0.5. They do not touch,
  // and a ray that finds no post goes on to hit the ground.
  ground->transform().SetPosition({0, -1.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  std::vector<GameObject*> posts;
  // Posts are 1 wide and 2 apart, so a ray at one post's centre cannot strike its neighbour.
  for (int i = 0; i < 6; ++i) posts.push_back(Post("Post" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}));
  posts[2]->SetLayer(8);
  Step();
  // Six posts and the ground: the count is of colliders, not of the Bullet objects they share.
  EXPECT_EQ(physics.staticCount(), 7u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Below(2.0f * static_cast<float>(i), 0), posts[static_cast<std::size_t>(i)]) << i;
  RaycastHit hit;
  // The ray at x 4 is aimed at posts[2], the one on layer 8, with that layer's bit removed from
  // the mask.
  ASSERT_TRUE(Physics::Raycast({4, 50, 0}, {0, -1, 0}, Physics::kInfinity, ~Physics::LayerBit(8), hit));
  EXPECT_EQ(hit.gameObject(), ground) << "a part on a masked layer is passed through";

  // Two ways for a part to leave its patch, by destruction and by disabling. Both must lower the
  // count, from 7 to 5, and open the way to the ground at x 2 and 6.
  Destroy(posts[1]);
  posts[3]->GetComponent<BoxCollider>()->SetEnabled(false);
  Step();
  EXPECT_EQ(physics.staticCount(), 5u);
  EXPECT_EQ(Below(2, 0), ground);
  EXPECT_EQ(Below(6, 0), ground);
  for (int i : {0, 2, 4, 5}) EXPECT_EQ(Below(2.0f * static_cast<float>(i), 0), posts[static_cast<std::size_t>(i)]) << i;

  // a ball dropped on the last post touches that post
  GameObject* ball = GameObject::Create("Ball");
  ball->transform().SetPosition({10, 2, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.4f);
  ball->AddComponent<Rigidbody>();
  auto* log = ball->AddComponent<ContactLog>();
  Step(40);
  EXPECT_EQ(log->hits, std::vector<std::string>{"Post5"});
  // The post's top is at 0.5 and the ball's radius is 0.4, so its centre rests at 0.9.
  EXPECT_NEAR(ball->transform().position().y, 0.9f, 0.05f);

  posts[5]->transform().SetPosition({30, 0, 0});
  Step();
  EXPECT_EQ(Below(30, 0), posts[5]) << "a part moved within its group";
  // The ball may still be in the ray's way at x 10, so the test rules out the moved post without
  // naming what is hit.
  EXPECT_NE(Below(10, 0), posts[5]);
}

// Shared by Ticker and Spawner so that calls from different components land in one ordered list.
// It outlives a test, which is why SetUp clears it.
std::vector<std::string> g_calls;

/// Records its frame callbacks.
class Ticker : public Component {
 public:
  std::string label;
  void Start() override { g_calls.push_back(label + ".Start"); }
  void Update() override { g_calls.push_back(label + ".Update"); }
  void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
};

/// Overrides Update only to hand it to the base, which marks it as not updating.
class PassThrough : public Component {
 public:
  int calls = 0;
  void Update() override {
    ++calls;
    Component::Update();
  }
};

/// Adds a Ticker to its object from its first Update.
class Spawner : public Component {
 public:
  bool done = false;
  void Update() override {
    // Recorded before the early return, so the spawner shows up in later frames too, while the
    // flag limits it to one Ticker.
    g_calls.push_back("spawner.Update");
    if (done) return;
    done = true;
    // Setting the label after AddComponent is early enough because Start waits for the next frame;
    // had it run at once, it would have recorded an empty label.
    gameObject()->AddComponent<Ticker>()->label = "added";
  }
};

class UpdateListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  std::vector<std::string> Frame() {
    world.RunFrame(1.0 / 60);
    // Hands over the recorded calls and leaves the list empty, so each result covers one frame.
    return std::exchange(g_calls, {});
  }
  static Ticker* MakeTicker(const std::string& label, bool enabled = true, bool active = true) {
    GameObject* o = GameObject::Create(label);
    // Both states are set before any frame runs, so a hidden or disabled ticker has not had its
    // Start when the test later turns it on.
    o->SetActive(active);
    auto* t = o->AddComponent<Ticker>();
    t->label = label;
    t->SetEnabled(enabled);
    return t;
  }
  World world;
};

TEST_F(UpdateListTest, ComponentsEnabledOrShownLaterStartUpdatingInTheirPlace) {
  MakeTicker("a");
  Ticker* late = MakeTicker("late", false);
  Ticker* hidden = MakeTicker("hidden", true, false);
  MakeTicker("z");
  // Starts come first, then all updates, then all late updates. The disabled and the hidden ticker
  // stay silent, Start included.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Start", "z.Start", "a.Update", "z.Update", "a.LateUpdate", "z.LateUpdate"}));
  late->SetEnabled(true);
  hidden->gameObject()->SetActive(true);
  // Late arrivals take the place given by creation order, between "a" and "z", and get the Start
  // they had missed.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"late.Start", "hidden.Start", "a.Update", "late.Update", "hidden.Update",
                                               "z.Update", "a.LateUpdate", "late.LateUpdate", "hidden.LateUpdate",
                                               "z.LateUpdate"}));
  late->SetEnabled(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Update", "hidden.Update", "z.Update", "a.LateUpdate",
                                               "hidden.LateUpdate", "z.LateUpdate"}));
  late->SetEnabled(true);
  // Enabling again restores the old place but brings no second Start.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"a.Update", "late.Update", "hidden.Update", "z.Update", "a.LateUpdate",
                                               "late.LateUpdate", "hidden.LateUpdate", "z.LateUpdate"}));
}

TEST_F(UpdateListTest, ComponentAddedDuringUpdateIsVisitedFromTheNextFrame) {
  GameObject* o = GameObject::Create("o");
  o->AddComponent<Spawner>();
  MakeTicker("after");
  // The new Ticker gets nothing in the frame that adds it, not even LateUpdate, which runs after
  // it was added.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"after.Start", "spawner.Update", "after.Update", "after.LateUpdate"}));
  // "added" updates after "after" although its object is the older one: the order follows when
  // components were added, not when their objects were.
  EXPECT_EQ(Frame(), (std::vector<std::string>{"added.Start", "spawner.Update", "after.Update", "added.Update",
                                               "after.LateUpdate", "added.LateUpdate"}));
}

TEST_F(UpdateListTest, OverrideThatDefersToTheBaseIsCalledOnce) {
  auto* pass = GameObject::Create("p")->AddComponent<PassThrough>();
  for (int i = 0; i < 5; ++i) world.RunFrame(1.0 / 60);
  // The first call reaches Component::Update, which takes the component off the list, so the other
  // four frames pass it by.
  EXPECT_EQ(pass->calls, 1);
}

TEST(FrameCallbacksTest, OnlyOverriddenCallbacksAreListed) {
  EXPECT_EQ(FrameCallbacksOf<Component>(), 0);
  EXPECT_EQ(FrameCallbacksOf<BoxCollider>(), 0);
  // Ticker overrides Start as well, but the mask reports just the per-frame callbacks.
  EXPECT_EQ(FrameCallbacksOf<Ticker>(), kCallsUpdate | kCallsLateUpdate);
  // The mask is worked out from the type, where the override exists; that it defers to the base
  // shows when it is first called.
  EXPECT_EQ(FrameCallbacksOf<PassThrough>(), kCallsUpdate);
}

TEST(FrameProfileTest, PercentilesAndSharesOfRecordedFrames) {
  FrameProfile profile;
  using std::chrono::nanoseconds;
  // 100 frames of 1..100 us; each gives a tenth to physics and a fifth to logic
  for (int i = 1; i <= 100; ++i) {
    profile.Add(FrameShare::Physics, nanoseconds(100 * i));
    profile.Add(FrameShare::Logic, nanoseconds(200 * i));
    profile.EndFrame(nanoseconds(1000 * i));
  }
  EXPECT_EQ(profile.frames(), 100u);
  EXPECT_FLOAT_EQ(profile.PercentileMicros(50), 50);
  EXPECT_FLOAT_EQ(profile.PercentileMicros(99), 99);
  EXPECT_FLOAT_EQ(profile.PercentileMicros(100), 100);
  EXPECT_NEAR(profile.Fraction(FrameShare::Physics), 0.1, 1e-6);
  EXPECT_NEAR(profile.Fraction(FrameShare::Logic), 0.2, 1e-6);
  EXPECT_NEAR(profile.Fraction(FrameShare::Rest), 0.7, 1e-6);
  std::ostringstream out;
  profile.Print(out);
  EXPECT_EQ(out.str(),
            "profile: 100 steady frames, frame time p50 50.0 us, p90 90.0 us, p99 99.0 us, max 100.0 us\n"
            "profile: physics 10.0%, game logic 20.0%, rest 70.0%\n"
            "profile: 0 load frames, 0.0 ms in all, longest 0.0 ms; physics 0.0%, game logic 0.0%, rest 0.0%\n");

  // A load frame of 5 ms, half of it physics, changes none of the steady figures.
  profile.Add(FrameShare::Physics, std::chrono::microseconds(2500));
  profile.EndFrame(std::chrono::microseconds(5000), true);
  EXPECT_EQ(profile.frames(), 100u);
  EXPECT_FLOAT_EQ(profile.PercentileMicros(100), 100);
  EXPECT_NEAR(profile.Fraction(FrameShare::Physics), 0.1, 1e-6);
  EXPECT_EQ(profile.loading().count(), 1u);
  EXPECT_NEAR(profile.loading().Fraction(FrameShare::Physics), 0.5, 1e-6);
  std::ostringstream both;
  profile.Print(both);
  EXPECT_NE(both.str().find("profile: 1 load frames, 5.0 ms in all, longest 5.0 ms; physics 50.0%, game logic 0.0%, rest 50.0%\n"),
            std::string::npos)
      << both.str();
}

// The frame that loads a scene, and the frames after it up to the first fixed step, are load
// frames, whatever the frame time; a load requested by a component counts from the frame it happens.
TEST(FrameProfileTest, LoadFramesRunFromTheLoadToTheFirstFixedStep) {
  struct Case {
    double frame;
    std::vector<bool> loading;  // the frames from the one that loads
  };
  const std::vector<Case> cases = {
      {1.0 / 60, {true, true, false, false}},        // the load frame, then the one with the first step
      {0.02, {true, false, false}},                  // the load frame steps at once
      {0.005, {true, true, true, true, false, false}},  // four frames to the first step, all of them
      {0.0, {true, true, true, true, false}},        // no time passes: the warm-up runs out
  };
  for (const Case& c : cases) {
    World world;
    world.SetSceneSource([](const std::string&) -> SceneCreator { return [] { GameObject::Create("Thing"); }; });
    for (int i = 0; i < 3; ++i) world.RunFrame(World::kFixedDeltaTime);  // whole steps: nothing left over
    EXPECT_FALSE(world.loadFrame());
    FrameProfile profile;
    world.SetProfile(&profile);
    world.LoadScene("Any");
    std::vector<bool> seen;
    for (std::size_t i = 0; i < c.loading.size(); ++i) {
      world.RunFrame(c.frame);
      seen.push_back(world.loadFrame());
    }
    EXPECT_EQ(seen, c.loading) << "frames of " << c.frame << " s";
    const auto loads = static_cast<std::size_t>(std::count(c.loading.begin(), c.loading.end(), true));
    EXPECT_EQ(profile.loading().count(), loads);
    EXPECT_EQ(profile.frames(), c.loading.size() - loads);
  }
}

TEST(FrameProfileTest, WorldRecordsEveryFrameItRuns) {
  World world;
  PhysicsWorld::Install(world);
  FrameProfile profile;
  world.SetProfile(&profile);
  for (int i = 0; i < 12; ++i) world.RunFrame(1.0 / 60);
  // The world was given a pointer to a local, so it is detached before the profile goes out of
  // scope. The thirteenth frame then shows that recording has stopped, with the count still at 12.
  world.SetProfile(nullptr);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(profile.frames(), 12u);
  const double sum =
      profile.Fraction(FrameShare::Physics) + profile.Fraction(FrameShare::Logic) + profile.Fraction(FrameShare::Rest);
  EXPECT_NEAR(sum, 1.0, 1e-9);
  std::ostringstream empty;
  // A profile with no frames has no percentiles or shares to give, so Print writes a line of its
  // own.
  FrameProfile().Print(empty);
  EXPECT_EQ(empty.str(), "profile: no frames ran\n");
}

}  // namespace
}  // namespace torvane::engine
