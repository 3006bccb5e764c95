/*
 * Runs small worlds frame by frame and compares the callbacks that components record with the
 * expected order. Recorder and Activator append to the shared g_calls, and Take hands over what
 * has gathered since it was last called, so an expectation covers just one stretch of a test. The
 * later tests use the same fixture for delayed calls, routines, scene loads, lookup and cloning,
 * with waits worked out from the frame lengths passed to RunFrame. The transform test at the end
 * makes its own world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/routine.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

// Outlives each test's world, so SetUp clears it; anything recorded while a world is torn down
// would otherwise show up in the next test.
std::vector<std::string> g_calls;

/// Appends each callback it receives to g_calls, prefixed with its label.
class Recorder : public Component {
 public:
  // Callbacks that run inside AddComponent, before a test has set the label, are recorded as "r.".
  std::string label = "r";
  // Counted apart from g_calls, so that Take does not reset it.
  int invoked = 0;
  void Awake() override { g_calls.push_back(label + ".Awake"); }
  void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
  void Start() override { g_calls.push_back(label + ".Start"); }
  void Update() override { g_calls.push_back(label + ".Update"); }
  void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
  void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
  void Ping() {
    ++invoked;
    g_calls.push_back(label + ".Ping");
  }
  // Op is what lets Invoke find Ping by its name; a name without an operation is refused.
  static void Register(TypeBuilder<Recorder>& t) { t.Field("label", &Recorder::label).Op("Ping", &Recorder::Ping); }
};
// Runs while the program's statics are initialised, so the type is known before the first test.
// The bool is there only to give the call an initialiser to stand in.
const bool kRecorderRegistered = RegisterComponent<Recorder>("TestRecorder");

/// Activates another object from its Start, as a level controller turns on a mission.
class Activator : public Component {
 public:
  // Must be set before the first frame, as Start uses it without a check.
  Ref<GameObject> target;
  void Start() override {
    g_calls.push_back("activator.Start");
    target->SetActive(true);
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  World world;

  // The active state is set before the component is added, so Awake waits on an inactive object.
  // On an active one Awake and OnEnable have already run, as "r.", when the label is set.
  Recorder* Make(const std::string& label, GameObject* parent = nullptr, bool active = true) {
    GameObject* o = GameObject::Create(label);
    if (parent) o->transform().SetParent(&parent->transform());
    o->SetActive(active);
    auto* r = o->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
  std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

TEST_F(LifecycleTest, SceneObjectsAwakeInOrderAndStartBeforeFirstUpdate) {
  world.SetSceneSource([this](const std::string&) -> SceneCreator {
    return [this] {
      GameObject* a = GameObject::Create("a");
      a->AddComponent<Recorder>()->label = "a";
      GameObject* hidden = GameObject::Create("hidden");
      hidden->SetActive(false);
      hidden->AddComponent<Recorder>()->label = "hidden";
      GameObject* b = GameObject::Create("b");
      b->AddComponent<Activator>()->target = hidden;
    };
  });
  world.LoadScene("Test");
  // The recorder's label is assigned after creation, so Awake must not have run during construction.
  EXPECT_TRUE(Take().empty());
  world.RunFrame(1.0 / 60);
  // The hidden object wakes, is enabled and starts within the activator's frame, still ahead of
  // every Update. There is no FixedUpdate because 1/60 s is shorter than the 0.02 s fixed step.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "activator.Start", "hidden.Awake",
                                              "hidden.OnEnable", "hidden.Start", "a.Update", "hidden.Update",
                                              "a.LateUpdate", "hidden.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeIsDeferredWhileInactiveAndStartNeedsEnabled) {
  GameObject* parent = GameObject::Create("parent");
  parent->SetActive(false);
  Recorder* child = Make("child", parent);
  EXPECT_TRUE(Take().empty());
  // Disabled before its first activation: Awake still runs once the parent is shown, but OnEnable
  // and Start wait until the component is enabled.
  child->SetEnabled(false);
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"child.Awake"}));
  world.RunFrame(0.01);
  EXPECT_TRUE(Take().empty());
  child->SetEnabled(true);
  world.RunFrame(0.01);
  // The two frames of 0.01 s together fill one fixed step of 0.02 s, so FixedUpdate appears here,
  // after Start and before Update.
  EXPECT_EQ(Take(), (std::vector<std::string>{"child.OnEnable", "child.Start", "child.FixedUpdate", "child.Update",
                                              "child.LateUpdate"}));
  parent->SetActive(false);
  parent->SetActive(true);
  // Hiding and showing the parent repeats only the enable pair; Awake does not run again.
  EXPECT_EQ(Take(), (std::vector<std::string>{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(LifecycleTest, HandlesReadNullAfterEndOfFrameDestroy) {
  Recorder* r = Make("x");
  Ref<Recorder> ref = r;
  Ref<GameObject> obj = r->gameObject();
  world.RunFrame(0.01);
  // Drops the calls of setup and of the first frame.
  Take();
  Destroy(obj.get());
  EXPECT_TRUE(ref);  // still live until the frame ends
  world.RunFrame(0.01);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(obj);
  auto calls = Take();
  // Guards the index below, which would wrap with fewer than two calls. Only the tail is compared,
  // since other callbacks of the last frame may come before it.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "x.OnDisable");
  EXPECT_EQ(calls.back(), "x.OnDestroy");
}

TEST_F(LifecycleTest, DestroyedBeforeFirstUpdateNeverStarts) {
  Recorder* r = Make("dup");  // Awake and OnEnable run inside AddComponent, before the label is set
  Destroy(r->gameObject());
  world.RunFrame(0.01);
  // Neither Start nor Update runs in the frame that removes the object, yet OnDisable and
  // OnDestroy still pair up with the earlier OnEnable and Awake.
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "dup.OnDisable", "dup.OnDestroy"}));
}

TEST_F(LifecycleTest, TimeScaleZeroStopsScaledTimeButNotFrames) {
  Make("t");
  world.SetTimeScale(0);
  for (int i = 0; i < 10; ++i) world.RunFrame(0.02);
  auto calls = Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "t.FixedUpdate"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "t.Update"), 10);
  EXPECT_DOUBLE_EQ(world.time(), 0);
  EXPECT_NEAR(world.unscaledTime(), 0.2, 1e-9);
  world.SetTimeScale(1);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  calls = Take();
  // 60 frames of 1/60 s make one second, which is 50 steps of 0.02 s. The 0.2 s spent frozen is
  // not caught up, or there would be 10 more.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "t.FixedUpdate"), 50);
}

TEST_F(LifecycleTest, FrameDurationIsCapped) {
  world.RunFrame(5.0);
  // A frame of 5 s counts as a third of a second.
  EXPECT_NEAR(world.deltaTime(), 1.0 / 3.0, 1e-9);
}

TEST_F(LifecycleTest, InvokeSurvivesDeactivationAndDropsOnDestroy) {
  Recorder* r = Make("inv");
  r->Invoke("Ping", 0.5);
  EXPECT_TRUE(r->IsInvoking("Ping"));
  r->gameObject()->SetActive(false);
  // 40 frames are about 0.67 s, past the delay of 0.5 s, and the object is inactive for all of
  // them.
  for (int i = 0; i < 40; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(r->invoked, 1);
  EXPECT_FALSE(r->IsInvoking("Ping"));

  Recorder* gone = Make("gone");
  gone->Invoke("Ping", 0.1);
  Destroy(gone->gameObject());
  // About 0.33 s, well past the 0.1 s delay, so the call would have come if it had outlived its
  // object.
  for (int i = 0; i < 20; ++i) world.RunFrame(1.0 / 60);
  auto calls = Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "gone.Ping"), 0);
}

TEST_F(LifecycleTest, InvokeOfUnknownNameIsLoggedNotRun) {
  Recorder* r = Make("u");
  Log::Clear();
  r->Invoke("NoSuchMethod", 0);
  // Refused at the call itself: nothing is pending even before a frame has run.
  EXPECT_FALSE(r->IsInvoking());
  const std::vector<LogLine> lines = Log::Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_NE(lines[0].text.find("has no operation named NoSuchMethod"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find(r->gameObject()->Path()), std::string::npos) << lines[0].text;
  for (int i = 0; i < 3; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(r->invoked, 0);
}

TEST_F(LifecycleTest, InvokeUsesScaledTime) {
  Recorder* r = Make("s");
  r->Invoke("Ping", 0.1);
  world.SetTimeScale(0);
  // Half a second of real time, five times the delay, none of which counts while the scale is 0.
  // The 10 frames after that give about 0.17 s of scaled time.
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(r->invoked, 0);
  world.SetTimeScale(1);
  for (int i = 0; i < 10; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(r->invoked, 1);
}

// ---------------------------------------------------------------- routines

Routine Steps(std::vector<std::string>& out, double scaled, double real) {
  // The routine keeps out as a reference, so the caller's vector must outlive it. The waits run
  // one after another: the real one starts counting only when the scaled one is over.
  out.push_back("begin");
  co_await NextFrame{};
  out.push_back("next-frame");
  co_await WaitForSeconds{scaled};
  out.push_back("scaled");
  co_await WaitForSecondsRealtime{real};
  out.push_back("real");
}

TEST_F(LifecycleTest, RoutineRunsAtOnceToItsFirstWait) {
  Recorder* r = Make("c");
  std::vector<std::string> out;
  r->StartCoroutine(Steps(out, 0.1, 0.1));
  EXPECT_EQ(out, (std::vector<std::string>{"begin"}));
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(out.back(), "next-frame");
  // Half a second is enough for both waits of 0.1 s in a row.
  for (int i = 0; i < 30; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(out.back(), "real");
}

TEST_F(LifecycleTest, RealWaitsRunWhileFrozenScaledWaitsDoNot) {
  Recorder* r = Make("f");
  world.SetTimeScale(0);
  std::vector<std::string> scaled, real;
  // The vector is passed as a parameter, not captured: this lambda is a temporary that is gone
  // after the statement, while the routine goes on and would read a capture through it.
  r->StartCoroutine([](std::vector<std::string>& o) -> Routine {
    co_await WaitForSeconds{0.5};
    o.push_back("done");
  }(scaled));
  r->StartCoroutine([](std::vector<std::string>& o) -> Routine {
    co_await WaitForSecondsRealtime{0.5};
    o.push_back("done");
  }(real));
  // One real second, twice the wait, but no scaled time at all.
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  EXPECT_TRUE(scaled.empty());
  EXPECT_EQ(real.size(), 1u);
}

TEST_F(LifecycleTest, RoutineStopsOnDeactivationNotOnDisable) {
  Recorder* r = Make("d");
  int ticks = 0;
  auto counter = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  r->StartCoroutine(counter(ticks));
  r->SetEnabled(false);
  world.RunFrame(0.01);
  world.RunFrame(0.01);
  // One tick comes from StartCoroutine itself and one from each of the two frames, although the
  // component is disabled.
  EXPECT_EQ(ticks, 3);
  r->gameObject()->SetActive(false);
  world.RunFrame(0.01);
  EXPECT_EQ(ticks, 3);
  r->gameObject()->SetActive(true);
  world.RunFrame(0.01);
  EXPECT_EQ(ticks, 3);  // deactivation ended it for good

  RoutineHandle h = r->StartCoroutine(counter(ticks));
  r->StopCoroutine(h);
  world.RunFrame(0.01);
  // The fourth tick is the one made at the start; stopping through the handle prevents the next.
  EXPECT_EQ(ticks, 4);
}

TEST_F(LifecycleTest, RoutineAwaitsAnotherRoutineAndPredicate) {
  Recorder* r = Make("n");
  std::vector<std::string> out;
  bool flag = false;
  auto inner = [](std::vector<std::string>& o) -> Routine {
    o.push_back("inner-begin");
    co_await NextFrame{};
    o.push_back("inner-end");
  };
  // This lambda does capture, so it has to stay a named local that lives until the routine has
  // finished.
  auto outer = [&](std::vector<std::string>& o) -> Routine {
    co_await inner(o);
    o.push_back("outer-after-inner");
    co_await WaitUntil{[&] { return flag; }};
    o.push_back("outer-end");
  };
  r->StartCoroutine(outer(out));
  EXPECT_EQ(out, (std::vector<std::string>{"inner-begin"}));
  world.RunFrame(0.01);
  // The outer routine goes on in the same frame in which the inner one ends, without losing a
  // frame in between.
  EXPECT_EQ(out, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after-inner"}));
  // The flag is still false in this frame, so the predicate is tried and the routine keeps
  // waiting.
  world.RunFrame(0.01);
  flag = true;
  world.RunFrame(0.01);
  EXPECT_EQ(out.back(), "outer-end");
}

// ---------------------------------------------------------------- scenes

TEST_F(LifecycleTest, SceneLoadTakesEffectNextFrameAndKeepsSurvivors) {
  // The order gives the scene indices: Launch is 0 and MainMenu is 1, which LoadScene(1) uses
  // below.
  world.SetBuildList({"Launch", "MainMenu"});
  world.SetSceneSource([](const std::string& name) -> SceneCreator {
    // The name is captured by value because the creator runs in a later frame, when the argument
    // may be gone.
    return [name] { GameObject::Create(name + "Root"); };
  });
  world.LoadScene("Launch");
  world.RunFrame(0.01);
  EXPECT_EQ(world.activeSceneName(), "Launch");
  EXPECT_EQ(world.activeSceneIndex(), 0);
  GameObject* holder = GameObject::Create("holder");
  GameObject* keeper = GameObject::Create("keeper");
  keeper->transform().SetParent(&holder->transform());
  DontDestroyOnLoad(keeper);
  // It is moved to the top level, since it would otherwise go down with holder when the scene is
  // replaced.
  EXPECT_EQ(keeper->transform().parent(), nullptr);
  Ref<GameObject> keepRef = keeper, holderRef = holder;

  world.LoadScene(1);
  EXPECT_EQ(world.activeSceneName(), "Launch");  // code after the call still runs in the old scene
  EXPECT_NE(GameObject::Find("LaunchRoot"), nullptr);
  world.RunFrame(0.01);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
  EXPECT_EQ(GameObject::Find("LaunchRoot"), nullptr);
  EXPECT_NE(GameObject::Find("MainMenuRoot"), nullptr);
  EXPECT_TRUE(keepRef);
  EXPECT_FALSE(holderRef);

  // The source above makes a creator for any name, so it is the missing build list entry that
  // keeps MainMenu active.
  world.LoadScene("Nowhere");
  world.RunFrame(0.01);
  EXPECT_EQ(world.activeSceneName(), "MainMenu");
}

TEST_F(LifecycleTest, FindSeesActiveObjectsOnly) {
  GameObject* a = GameObject::Create("car");
  a->SetTag(Tag("Player"));
  EXPECT_EQ(GameObject::FindWithTag(Tag("Player")), a);
  a->SetActive(false);
  EXPECT_EQ(GameObject::FindWithTag(Tag("Player")), nullptr);
  EXPECT_EQ(GameObject::Find("car"), nullptr);
}

TEST_F(LifecycleTest, InstantiateClonesSubtreeAndRemapsInnerReferences) {
  class Holder : public Component {
   public:
    Ref<GameObject> inner, outer;
    static void Register(TypeBuilder<Holder>& t) { t.Field("inner", &Holder::inner).Field("outer", &Holder::outer); }
  };
  // A function-local static, so the type is registered once even if the test runs repeatedly in
  // one process.
  static const bool reg = RegisterComponent<Holder>("TestHolder");
  (void)reg;
  GameObject* outside = GameObject::Create("outside");
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform().SetParent(&root->transform());
  auto* h = root->AddComponent<Holder>();
  // One reference points into the subtree to be cloned and one out of it; only the first may be
  // redirected to the copy.
  h->inner = child;
  h->outer = outside;
  GameObject* copy = Instantiate(*root);
  auto* hc = copy->GetComponent<Holder>();
  ASSERT_NE(hc, nullptr);
  // Stops here if the child was not cloned, as GetChild(0) below needs one.
  ASSERT_EQ(copy->transform().childCount(), 1u);
  EXPECT_EQ(hc->inner.get(), &copy->transform().GetChild(0)->gameObject());
  EXPECT_EQ(hc->outer.get(), outside);
}

TEST(TransformTest, WorldPoseThroughParentsAndEulerRoundTrip) {
  World world;
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetEulerAngles({0, 90, 0});
  c->transform().SetParent(&p->transform(), false);
  c->transform().SetLocalPosition({0, 0, 1});
  const Vec3 wp = c->transform().position();
  // The quarter turn about y takes the local (0, 0, 1) to (1, 0, 0), and the parent's 10 makes
  // that 11.
  EXPECT_NEAR(wp.x, 11, 1e-4);
  EXPECT_NEAR(wp.z, 0, 1e-4);
  // Sets a world position, so the local one must be worked back through the parent: it becomes (0,
  // 0, -10), which the turn takes to (-10, 0, 0), cancelling the parent's 10.
  c->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c->transform().position()), 0, 1e-4);
  const Vec3 e = EulerFromQuat(QuatFromEuler({30, 45, 60}));
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 60, 1e-3);
}

}  // namespace
}  // namespace torvane::engine
