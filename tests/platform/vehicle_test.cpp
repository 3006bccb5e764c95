/*
 * Drives cars through a stepped physics world and checks how they respond: acceleration, drag,
 * reversing, input precedence, nitrous, hooks, contacts, AI laps and repeatability. The usual path
 * is to place a car in a VehicleWorld, let it settle, hand it a VehicleInput or an AI driver, step
 * the world and read the result back from the controller. Simulated time passes only in the Steps
 * and Seconds calls, so the order of set-up, stepping and checking is part of each scenario. The
 * controller tests share a fixture world, though several build a new one per case so that no
 * motion carries over. The AI and determinism tests put their cars together from the Loop and
 * Racer helpers.
 */
#include <gtest/gtest.h>

#include "tests/support/test_run.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/audio_clips.h"
#include "engine/audio/silent_audio_device.h"
#include "engine/input/input.h"
#include "platform/vehicles/vehicle_ai_driver.h"
#include "platform/vehicles/waypoint_path.h"
#include "tests/platform/vehicle_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::GameObject;
using engine::Vec3;

// One metre per second is 3.6 km/h, so metres covered in one second times this give the mean speed
// in km/h.
constexpr float kMsToKmh = 3.6f;

// The arguments go by position: Pedals(1, 0, 0, 1) is full throttle with boost, Pedals(0, 1) is
// brake alone. Fields not set here keep the defaults of VehicleInput.
VehicleInput Pedals(float throttle, float brake = 0, float steer = 0, float boost = 0) {
  VehicleInput in;
  in.throttle = throttle;
  in.brake = brake;
  in.steer = steer;
  in.boost = boost;
  return in;
}

class VehicleControllerTest : public ::testing::Test {
 protected:
  // Key state is reached through static calls and not through w, so it has to be cleared
  // separately from the world.
  void TearDown() override { engine::Input::Reset(); }

  /// A car that has settled on its wheels.
  VehicleController* Parked(const Vec3& at = Vec3(0), float yaw = 0) {
    // The half second lets the suspension come to rest; speeds and hook counts measured afterwards
    // then contain nothing of the landing.
    VehicleController* car = VehicleWorld::Car("Car", at, yaw);
    w.Seconds(0.5);
    return car;
  }

  // Some tests build a second world, fresh, while this one is alive. VehicleWorld::Car takes no
  // world argument, and those tests rely on the new car being moved by stepping fresh, so fresh
  // must be built before the car.
  VehicleWorld w;
};

TEST_F(VehicleControllerTest, FullThrottlePasses70KmhWithinFourSecondsAndSpeedReadsKmh) {
  VehicleController* car = Parked();
  ASSERT_EQ(car->wheelsOnGround(), 4);
  car->HoldInput(Pedals(1));
  double t = 0;
  // Ends at whichever comes first, the speed or the time limit, so a car that is too slow fails
  // the check below instead of looping for ever.
  while (car->speedKmh() <= 70 && t < 4) {
    w.Steps(1);
    t += engine::World::kFixedDeltaTime;
  }
  EXPECT_GT(car->speedKmh(), 70) << "after " << t << " s";
  EXPECT_GT(car->forwardSpeedKmh(), 70) << "the car drives along its heading";

  // Coasting, the distance covered in a second at the speed read must agree in km/h.
  car->HoldInput(Pedals(0));
  const Vec3 from = car->transform().position();
  const float before = car->speedKmh();
  w.Seconds(1);
  const float after = car->speedKmh();
  const float covered = glm::length(car->transform().position() - from);
  // The average of the two speeds stands for the whole second because coasting loses speed almost
  // evenly. For example, 72 falling to 70 km/h means 71 / 3.6, about 19.7 m covered. The tolerance
  // is 2% of the starting speed, 1.4 km/h at 70.
  EXPECT_NEAR(covered * kMsToKmh, (before + after) / 2, 0.02f * before);
}

TEST_F(VehicleControllerTest, BodyDragDecidesHowSoonACoastingCarStops) {
  // For scale, pure exponential decay exp(-drag * seconds) from 60 km/h would leave about 22 km/h
  // for drag 1 and 59.4 for drag 0.01 after one second, both inside their ranges, and practically
  // nothing for drag 30 after half a second.
  struct Case {
    float drag;
    double seconds;
    float minKmh, maxKmh;
  } cases[] = {
      {30, 0.5, 0, 1},      // the pause and wreck value halts a car within a few steps
      {1, 1.0, 15, 30},     // the braking value slows it hard
      {0.01f, 1.0, 55, 60}, // the driving value barely slows it
  };
  for (const Case& c : cases) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Car", Vec3(0));
    fresh.Seconds(0.5);
    car->SetSpeedKmh(60);
    car->SetDrag(c.drag);
    fresh.Seconds(c.seconds);
    EXPECT_GE(car->speedKmh(), c.minKmh) << "drag " << c.drag;
    EXPECT_LE(car->speedKmh(), c.maxKmh) << "drag " << c.drag;
  }
}

TEST_F(VehicleControllerTest, BrakeHeldAtAStandstillReversesAndGasDrivesForwardAgain) {
  VehicleController* car = Parked();
  car->SetSpeedKmh(50);
  // The same held brake has to do two jobs in turn: slow the car while it rolls forward, then
  // drive it backwards once it has stopped. The gear is therefore read twice, after 0.3 s and
  // again 4 s later.
  car->HoldInput(Pedals(0, 1));
  w.Seconds(0.3);
  EXPECT_EQ(car->gearDirection(), 1) << "braking a rolling car does not reverse it";

  w.Seconds(4);
  EXPECT_EQ(car->gearDirection(), -1);
  // The forward speed is signed and drops below zero in reverse, so this also proves the direction
  // of travel and not just the gear.
  EXPECT_LT(car->forwardSpeedKmh(), -10);
  EXPECT_LE(car->speedKmh(), car->maxReverseSpeedKmh + 1);

  car->HoldInput(Pedals(1));
  w.Seconds(0.2);
  EXPECT_EQ(car->gearDirection(), -1) << "gas brakes a reversing car first";
  w.Seconds(3);
  EXPECT_EQ(car->gearDirection(), 1);
  EXPECT_GT(car->forwardSpeedKmh(), 10);
}

TEST_F(VehicleControllerTest, SpeedSetterDrivesAlongTheHeading) {
  for (float yaw : {0.0f, 90.0f, -135.0f}) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Car", Vec3(0), yaw);
    fresh.Seconds(0.5);
    car->SetSpeedKmh(36);
    const Vec3 v = car->body()->velocity();
    // 36 km/h is 10 m/s, hence the factor. The length of the difference catches a wrong direction
    // as well as a wrong size. No step has run since the setter, so the velocity must change at
    // once; after a step the tolerance widens to 1 km/h because physics has acted.
    EXPECT_NEAR(glm::length(v - car->transform().forward() * 10.0f), 0, 1e-3f) << "yaw " << yaw;
    EXPECT_NEAR(car->speedKmh(), 36, 1e-3f) << "yaw " << yaw;
    fresh.Steps(1);
    EXPECT_NEAR(car->forwardSpeedKmh(), 36, 1.0f) << "yaw " << yaw;
  }
}

// From the first row's keyboard control, the later rows take away the player's input or add a
// stronger source. The order they pin down, weakest first, is keyboard, driver input, held input,
// with controlEnabled off silencing the lot.
TEST_F(VehicleControllerTest, EveryDriverFeedsTheSameInputRecordInPrecedence) {
  struct Case {
    const char* what;
    bool keyboardGas;
    bool playerInput;
    bool driverBrakes;
    bool scenarioSteers;
    bool controlEnabled;
    VehicleInput expected;
  } cases[] = {
      {"keyboard drives the player's car", true, true, false, false, true, Pedals(1)},
      {"a car that is not the player's ignores the keyboard", true, false, false, false, true, Pedals(0)},
      {"a driver overrides the player's controls", true, true, true, false, true, Pedals(0, 1)},
      {"held scenario inputs override the driver", true, true, true, true, true, Pedals(0.5f, 0, 1)},
      {"no control: nothing reaches the wheels", true, true, true, true, false, Pedals(0)},
  };
  for (const Case& c : cases) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Car", Vec3(0));
    car->playerInput = c.playerInput;
    car->controlEnabled = c.controlEnabled;
    // Clears the key left down by the previous case.
    engine::Input::Reset();
    engine::Input::SetKey(engine::Key::W, c.keyboardGas);
    if (c.driverBrakes) car->SetDriverInput(Pedals(0, 1));
    if (c.scenarioSteers) car->HoldInput(Pedals(0.5f, 0, 1));
    // More than one step is needed, since a key held in one frame reaches the wheels only in the
    // next frame's fixed step.
    fresh.Steps(3);
    EXPECT_EQ(car->input(), c.expected) << c.what;
    EXPECT_EQ(car->throttleInput, c.expected.throttle) << c.what;
  }
}

TEST_F(VehicleControllerTest, WithoutControlAHeldThrottleLeavesTheCarStanding) {
  VehicleController* car = Parked();
  car->controlEnabled = false;
  car->HoldInput(Pedals(1));
  w.Seconds(2);
  EXPECT_LT(car->speedKmh(), 1);
  // The held input is not given again: it has to survive the time without control and take effect
  // as soon as control returns.
  car->controlEnabled = true;
  w.Seconds(2);
  EXPECT_GT(car->speedKmh(), 30);
}

TEST_F(VehicleControllerTest, NitrousBurnsWhileBoostingAndRefillsAfterTheDelay) {
  VehicleController* car = Parked();
  std::vector<bool> steps;
  // A hook needs a component as its owner, and a bare one on an object of its own will do. The
  // hook is added after Parked has settled the car, so the count below starts at zero.
  GameObject* hud = GameObject::Create("Hud");
  auto* owner = hud->AddComponent<engine::Component>();
  car->AddNitrousHook(*owner, [&](const VehicleController::NitrousStep& s) { steps.push_back(s.boosting); });

  car->HoldInput(Pedals(1, 0, 0, 1));
  w.Seconds(1);
  EXPECT_NEAR(car->nitrousReserve(), 75, 0.01f) << "25 a second";
  EXPECT_EQ(car->nitrousRegenTimer, 0);
  EXPECT_TRUE(car->nitrousActive());
  ASSERT_EQ(steps.size(), 50u) << "the hook runs in every fixed step";
  EXPECT_TRUE(steps.back());

  car->HoldInput(Pedals(1));
  w.Seconds(3);
  EXPECT_NEAR(car->nitrousReserve(), 75, 0.01f) << "no refill before 3 s without boost";
  EXPECT_FALSE(steps.back());
  w.Seconds(0.6);
  // The refill runs at 25 / 1.5, about 16.7 a second, so 0.6 s adds 10 and the reserve reads about
  // 85. The slack of 0.5 covers a step or so of timing, as one step adds about 0.33.
  EXPECT_NEAR(car->nitrousReserve(), 75 + 25 / 1.5f * 0.6f, 0.5f);
  w.Seconds(3);
  // The missing 15 needs only 0.9 s, so most of these 3 s test that the reserve stops at exactly
  // 100.
  EXPECT_EQ(car->nitrousReserve(), 100) << "the refill stops when full";

  struct Case {
    const char* what;
    float reserve;
    VehicleInput in;
    bool enabled;
  } idle[] = {
      {"5 left is not enough to boost", 5, Pedals(1, 0, 0, 1), true},
      {"boost without enough throttle", 50, Pedals(0.7f, 0, 0, 1), true},
      {"nitrous switched off", 50, Pedals(1, 0, 0, 1), false},
  };
  for (const Case& c : idle) {
    car->SetNitrousReserve(c.reserve);
    car->nitrousRegenTimer = 0;  // no refill within the half second
    car->nitrousEnabled = c.enabled;
    car->HoldInput(c.in);
    // The list keeps growing over the whole test, so each case counts only its own steps: 25 in
    // half a second while nitrous is enabled, even if no boost happens, and none when it is
    // switched off.
    const std::size_t before = steps.size();
    w.Seconds(0.5);
    EXPECT_EQ(car->nitrousReserve(), c.reserve) << c.what;
    EXPECT_FALSE(car->nitrousActive()) << c.what;
    EXPECT_EQ(steps.size() - before, c.enabled ? 25u : 0u) << c.what;
  }
}

TEST_F(VehicleControllerTest, BoostAcceleratesHarder) {
  // Each run has its own world and the same start, so boost is the only difference between the two
  // speeds.
  auto speedAfter = [](float boost) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Car", Vec3(0));
    fresh.Seconds(0.5);
    car->HoldInput(Pedals(1, 0, 0, boost));
    fresh.Seconds(2);
    return car->speedKmh();
  };
  EXPECT_GT(speedAfter(1), speedAfter(0) + 10);
}

TEST_F(VehicleControllerTest, HooksRunWhileTheirOwnerLivesAndContactHooksComeBeforeCrashHandling) {
  VehicleController* car = Parked();
  VehicleWorld::Box("Wall", {0, 1, 20}, {10, 2, 1});
  auto* companion = car->gameObject()->AddComponent<ContactLog>();
  int frames = 0;
  // -1 means the hook never ran, 0 that it ran before the crash was counted, 1 that it ran after.
  // A later contact would overwrite the value.
  int crashesSeenByHook = -1;
  car->AddFrameHook(*companion, [&] { ++frames; });
  car->AddContactHook(*companion, [&](const engine::Collision&) { crashesSeenByHook = car->crashCount(); });

  w.Steps(10);
  EXPECT_EQ(frames, 10);
  car->SetSpeedKmh(50);
  w.Seconds(2);
  EXPECT_EQ(crashesSeenByHook, 0) << "the game's contact rules run before the vehicle's own crash";
  EXPECT_EQ(car->crashCount(), 1);

  const int seen = frames;
  engine::Destroy(companion);
  w.Steps(10);
  EXPECT_EQ(frames, seen + 1) << "the hook of a destroyed companion is dropped (it ran in the frame it was destroyed)";
}

TEST_F(VehicleControllerTest, DrivingThroughATriggerBoxEntersOnceOnBothSides) {
  VehicleController* car = Parked();
  car->gameObject()->SetTag(engine::Tag("Player"));
  auto* carLog = car->gameObject()->AddComponent<ContactLog>();
  GameObject* gate = VehicleWorld::Box("Gate", {0, 1.5f, 30}, {8, 3, 2}, true);
  gate->SetTag(engine::Tag("Checkpoint"));
  auto* gateLog = gate->AddComponent<ContactLog>();

  car->SetSpeedKmh(50);
  car->HoldInput(Pedals(0.4f));
  w.Seconds(4);
  // Counting one exit means something only if the car has cleared the gate, centred at z = 30. At
  // 50 km/h, about 13.9 m/s, four seconds cover some 55 m.
  ASSERT_GT(car->transform().position().z, 40) << "the car went through";
  EXPECT_EQ(carLog->Count("enter"), 1);
  EXPECT_EQ(carLog->Count("exit"), 1);
  ASSERT_FALSE(carLog->events.empty());
  EXPECT_EQ(carLog->events.front().other, "Gate");
  EXPECT_EQ(carLog->events.front().tag, engine::Tag("Checkpoint"));
  EXPECT_EQ(gateLog->Count("enter"), 1);
  ASSERT_FALSE(gateLog->events.empty());
  EXPECT_EQ(gateLog->events.front().tag, engine::Tag("Player"));
  EXPECT_EQ(car->crashCount(), 0) << "a trigger is no crash";
}

TEST_F(VehicleControllerTest, HittingASolidTaggedBoxTouchesOnceAndCrashes) {
  // Keeps count of plays by clip name, so the crash sound can be checked without real audio
  // output.
  engine::SilentAudioDevice device;
  engine::AudioDevice::SetCurrent(&device);
  engine::AudioClips::Register("car_crash", 1);
  VehicleController* car = Parked();
  auto* carLog = car->gameObject()->AddComponent<ContactLog>();
  GameObject* box = VehicleWorld::Box("Crate", {0, 1, 25}, {6, 2, 2});
  box->SetTag(engine::Tag("Obstacles"));
  auto* boxLog = box->AddComponent<ContactLog>();

  car->SetSpeedKmh(50);
  w.Seconds(3);
  EXPECT_EQ(carLog->Count("contact"), 1);
  ASSERT_FALSE(carLog->events.empty());
  EXPECT_EQ(carLog->events.front().tag, engine::Tag("Obstacles"));
  EXPECT_EQ(boxLog->Count("contact"), 1);
  EXPECT_EQ(car->crashCount(), 1);
  EXPECT_GT(car->damage, 0);
  EXPECT_EQ(device.PlayCount("car_crash"), 1u);
  EXPECT_LT(car->transform().position().z, 25) << "the box stopped the car";

  torvane::test_support::TestRun::Current().Reinstall();
  engine::AudioClips::Clear();
}

TEST_F(VehicleControllerTest, ACarDrivesAgainAfterBeingHiddenOrHeldKinematic) {
  enum class Spell { Hidden, Kinematic };
  for (Spell spell : {Spell::Hidden, Spell::Kinematic}) {
    VehicleWorld fresh;
    VehicleController* car = VehicleWorld::Car("Car", Vec3(0));
    fresh.Seconds(0.5);
    car->SetSpeedKmh(40);
    if (spell == Spell::Hidden) car->gameObject()->SetActive(false);
    else car->body()->SetIsKinematic(true);
    fresh.Seconds(0.5);
    if (spell == Spell::Hidden) car->gameObject()->SetActive(true);
    else car->body()->SetIsKinematic(false);
    fresh.Seconds(3);  // long enough for a resting body to fall asleep
    // The 40 km/h from before the spell must not be resumed when the body returns.
    EXPECT_LT(car->speedKmh(), 0.5f) << "the body comes back at rest";
    car->HoldInput(Pedals(1));
    fresh.Seconds(2);
    EXPECT_GT(car->forwardSpeedKmh(), 30) << (spell == Spell::Hidden ? "after hiding" : "after a kinematic spell");
    EXPECT_EQ(car->wheelsOnGround(), 4);
  }
}

TEST_F(VehicleControllerTest, WheelsShowSteeringAndRestOnTheGround) {
  VehicleController* car = Parked();
  car->HoldInput(Pedals(0.3f, 0, 1));
  w.Seconds(0.5);
  // each wheel's axle in the car's frame: steering turns it about the car's up axis
  auto yaw = [&](const VehicleWheel& wheel) {
    // Removes the car's own heading, leaving the wheel's rotation relative to the chassis. The
    // axle is used because rolling spins the wheel about it and leaves its direction alone, while
    // a forward vector would turn with the spin. Steered by 10 degrees, the axle is about (0.98,
    // 0, -0.17), and atan2(0.17, 0.98) gives 10 degrees back.
    const engine::Quat local = glm::inverse(car->transform().rotation()) * wheel.transform().rotation();
    const Vec3 axle = local * Vec3(1, 0, 0);
    return std::atan2(-axle.z, axle.x) * 57.3f;
  };
  for (const auto& ref : car->wheels()) {
    const VehicleWheel& wheel = *ref;
    if (wheel.steered) EXPECT_GT(yaw(wheel), 5) << wheel.gameObject()->name();
    else EXPECT_NEAR(yaw(wheel), 0, 0.5f) << wheel.gameObject()->name();
    // A wheel touching ground at height 0 has its centre one radius up; the tolerance leaves room
    // for suspension travel.
    EXPECT_NEAR(wheel.transform().position().y, wheel.radius, 0.08f) << wheel.gameObject()->name() << " sits on the ground";
  }
}

// ---------------------------------------------------------------- the AI driver

/// A square loop of four waypoints, 40 m a side.
WaypointPath* Loop(const Vec3& corner) {
  GameObject* root = GameObject::Create("Loop");
  // The route first runs along +z, the way a car with yaw 0 faces, so a racer placed at a smaller
  // z on the same x starts out pointing at the first waypoint.
  const Vec3 offsets[] = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}, {40, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    GameObject* wp = GameObject::Create("Waypoint " + std::to_string(i));
    wp->transform().SetParent(&root->transform(), false);
    wp->transform().SetLocalPosition(corner + offsets[i]);
  }
  return root->AddComponent<WaypointPath>();
}

VehicleAiDriver* Racer(WaypointPath* path, const Vec3& at) {
  VehicleController* car = VehicleWorld::Car("Racer", at);
  // The keyboard must not feed this car. The driver sits on the same object as the controller,
  // which is how a test can get from one to the other with GetComponent.
  car->playerInput = false;
  auto* ai = car->gameObject()->AddComponent<VehicleAiDriver>();
  ai->path = path;
  return ai;
}

TEST(VehicleAiDriverTest, CompletesTwoLapsOfASmallLoopAndReportsThem) {
  VehicleWorld w;
  VehicleAiDriver* ai = Racer(Loop({0, 0, 0}), {0, 0, -8});
  double t = 0;
  // The 120 s limit only keeps a stuck racer from hanging the test; the real demand is the 60 s
  // below. From 8 m before the first waypoint, two laps ending at the last waypoint are 128 + 160
  // = 288 m, so an average of about 17 km/h is enough.
  while (ai->lapsCompleted < 2 && t < 120) {
    w.Steps(1);
    t += engine::World::kFixedDeltaTime;
  }
  EXPECT_EQ(ai->lapsCompleted, 2) << "after " << t << " s";
  EXPECT_EQ(ai->waypointIndex, 0) << "a lap ends at the last waypoint and heads for the first";
  EXPECT_LT(t, 60) << "about 160 m a lap";

  w.Seconds(5);
  EXPECT_GT(ai->waypointIndex, 0) << "it drives on";
  ai->ResetWaypoint();
  EXPECT_EQ(ai->waypointIndex, 0);
  EXPECT_EQ(ai->lapsCompleted, 2) << "laps are kept";
}

TEST(VehicleAiDriverTest, DisabledDriverLeavesTheCarStanding) {
  VehicleWorld w;
  VehicleAiDriver* ai = Racer(Loop({0, 0, 0}), {0, 0, -30});
  w.Seconds(3);
  auto* car = ai->GetComponent<VehicleController>();
  ASSERT_GT(car->speedKmh(), 20);
  // Switching the driver off must also stop its last throttle from carrying on, or the car would
  // still be moving after four seconds.
  ai->SetEnabled(false);
  w.Seconds(4);
  EXPECT_LT(car->speedKmh(), 1);
  ai->SetEnabled(true);
  w.Seconds(3);
  EXPECT_GT(car->speedKmh(), 20);
}

// ---------------------------------------------------------------- determinism

/// Drives a player car through a scripted sequence beside an AI racer and a crate to hit, and
/// returns every position and rotation component sampled along the way.
std::vector<float> ScriptedRun() {
  // World, cars and crate are built anew in the same order on each call, so two calls start from
  // the same state.
  VehicleWorld w;
  VehicleController* car = VehicleWorld::Car("Car", Vec3(0));
  VehicleAiDriver* ai = Racer(Loop({30, 0, 0}), {30, 0, -8});
  VehicleWorld::Box("Crate", {20, 1, 60}, {3, 2, 3});
  const struct {
    int step;
    VehicleInput in;
  } script[] = {{0, Pedals(1)}, {120, Pedals(1, 0, 0.6f)}, {200, Pedals(0.8f, 0, -0.4f, 1)}, {300, Pedals(0, 1)},
                {420, Pedals(0, 1, 0.5f)}, {520, Pedals(1, 0, 0.2f)}};
  std::vector<float> trace;
  std::size_t next = 0;
  for (int step = 0; step < 700; ++step) {
    // Entries must be in ascending step order and below 700: next moves on only when its step
    // comes up exactly, so a misplaced entry would hold back those after it.
    if (next < std::size(script) && script[next].step == step) car->HoldInput(script[next++].in);
    w.Steps(1);
    // Samples at steps 0, 20, ... 680 make 35 rounds of two cars with seven floats each, 490
    // values in all.
    if (step % 20 == 0)
      for (const engine::Transform* t : {&car->transform(), &ai->transform()}) {
        const Vec3 p = t->position();
        const engine::Quat q = t->rotation();
        trace.insert(trace.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
      }
  }
  return trace;
}

TEST(VehicleDeterminismTest, SameInputsGiveBitIdenticalPoses) {
  const std::vector<float> a = ScriptedRun();
  const std::vector<float> b = ScriptedRun();
  ASSERT_EQ(a.size(), b.size());
  // Compares bytes and not float values, so even 0.0 against -0.0 counts as a difference. The size
  // check above must come first, because the length is taken from a alone.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_GT(std::fabs(a[a.size() - 5]), 0) << "the car moved";
}

}  // namespace
}  // namespace torvane::platform::testing
