/*
 * Checks the objects a mission puts in the driver's way: the target vehicle, breakable boxes, the
 * opening countdown, the cutscene switch, route followers, a pedestrian, an obstacle and
 * lightning. Mission tests store a `tweak` that adds objects while the level is built, and `Play`
 * must run before the pointers it fills are used. The others build their objects directly, several
 * of them after `Roam`. Events are sent by hand through the contact dispatcher, the player's hooks
 * or the object's own methods, so time passes only where a test steps frames, and the results are
 * read from the scene state.
 */
#include <gtest/gtest.h>

#include "game/foundation/run_wide.h"

#include <string>
#include <vector>

#include "game/foundation/tags.h"
#include "engine/anim/animator.h"
#include "engine/physics/contact_dispatch.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "game/world/character_enabler.h"
#include "game/world/chase_cut_scene_controller.h"
#include "game/world/destrucable.h"
#include "game/world/disabale_cutscene.h"
#include "game/world/health_system_ai.h"
#include "game/world/lighning_effect.h"
#include "game/world/move_obstacle.h"
#include "game/world/openingcutscene.h"
#include "game/world/pedestrian_controller_new.h"
#include "platform/pedestrians/pedestrian_walker.h"
#include "tests/game/world_fixture.h"

namespace torvane::game::gameplay_test {
namespace {

using engine::Log;
using engine::Tag;
using engine::Vec3;

// ------------------------------------------------------------------ the target vehicle

class TargetVehicleTest : public WorldTest {
 protected:
  // Only stores the recipe: `target`, `health` and the other pointers stay null until a test calls
  // `Play`, so `Ram` and `Smoke` must come after it.
  void SetUp() override {
    WorldTest::SetUp();
    tweak = [this](Level& l) {
      // The target hangs under the mission's object, so switching mission 15 off and on does the
      // same to the target; the restart test depends on this.
      GameObject* mission = l.missions[15];
      target = GameObject::Create("Runaway");
      target->transform().SetParent(&mission->transform());
      // The restart test expects exactly this position back, so the two must change together.
      target->transform().SetPosition({30, 1, 40});
      target->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
      target->AddComponent<engine::BoxCollider>();
      target->AddComponent<platform::VehicleController>()->playerInput = false;
      ai = target->AddComponent<platform::VehicleAiDriver>();
      health = target->AddComponent<HealthSystemAI>();
      health->CrashCar = target;
      bar = GameObject::Create("TargetHealth")->AddComponent<engine::Slider>();
      // Full health is 100 as well, so the bar's value can be compared with `Health` directly.
      bar->SetMaxValue(100);
      // Hidden at first, so that seeing it after `Play` proves that the mission's start switched
      // it on.
      bar->gameObject()->SetActive(false);
      health->HealthUI = bar;
      // All four start switched off, so any that `Smoke` reports as on was lit by damage.
      for (int i = 0; i < 4; ++i) {
        GameObject* smoke = GameObject::Create("Smoke" + std::to_string(i));
        smoke->SetActive(false);
        health->fireSmoke.emplace_back(smoke);
      }
      ram = GameObject::Create("PoliceShell");
      // The tag decides whether a ram counts; a test swaps it to show that the same contact from
      // another vehicle does no harm.
      ram->SetTag(game::tags::Player);
      ram->AddComponent<engine::BoxCollider>();
    };
  }
  // Sends contacts straight to the dispatcher, with no frame in between. Each ram costs the target
  // 5 health, so 19 of them leave 100 - 95 = 5. A failed assertion here ends only this helper, not
  // the test that called it.
  void Ram(int times) {
    for (int i = 0; i < times; ++i)
      ASSERT_TRUE(engine::ContactDispatch::ContactEnter(*target->GetComponent<engine::BoxCollider>(),
                                                        *ram->GetComponent<engine::BoxCollider>(), {30, 1, 38},
                                                        {0, 0, 1}));
  }
  // Listed in the order of `fireSmoke`, the order in which rising damage lights them.
  std::vector<bool> Smoke() const {
    std::vector<bool> out;
    for (const auto& s : health->fireSmoke) out.push_back(s->activeSelf());
    return out;
  }

  GameObject* target = nullptr;
  GameObject* ram = nullptr;
  platform::VehicleAiDriver* ai = nullptr;
  HealthSystemAI* health = nullptr;
  engine::Slider* bar = nullptr;
};

// Health runs 100, then 80 after 4 rams, 75 after 5, 5 after 19 and 0 after 20. The first smoke
// needs less than 80, and the fourth stays off even at 5, until the wreck.
TEST_F(TargetVehicleTest, SmokeRisesWithTheDamageAndTheTwentiethRamWrecksAndWins) {
  Play(15, 15);
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  EXPECT_TRUE(ai->enabled());
  EXPECT_EQ(HealthSystemAI::Instance.get(), health);
  Ram(4);
  EXPECT_EQ(Smoke(), (std::vector<bool>{false, false, false, false})) << "80 is not below 80";
  Ram(1);
  EXPECT_EQ(Smoke(), (std::vector<bool>{true, false, false, false}));
  Ram(14);
  EXPECT_FLOAT_EQ(health->Health, 5);
  EXPECT_EQ(Smoke(), (std::vector<bool>{true, true, true, false}));
  // `Ram` advances no frame, so one is run before the bar is compared with the health.
  Frames(1);
  EXPECT_FLOAT_EQ(bar->value(), 5);
  EXPECT_FALSE(Won());
  Ram(1);
  EXPECT_TRUE(health->levelcompleteeight);
  EXPECT_TRUE(Smoke()[3]);
  EXPECT_FLOAT_EQ(DragOf(target), 30);
  EXPECT_TRUE(Shown(level.gpc->explosion));
  EXPECT_TRUE(Won());
}

// Rams on the wreck, before or after the payment, neither win again nor pay again.
TEST_F(TargetVehicleTest, TheWreckPaysOnceHoweverOftenItIsRammedAfterwards) {
  Play(15, 15);
  const int before = RunWide::CoinBalance();
  // Must be above zero, or a second payment would not show in the balance.
  const int pay = level.gpc->MissionCoin;
  ASSERT_GT(pay, 0);
  Ram(20);
  ASSERT_TRUE(Won());
  // Two more rams at 5 each would take the health to -10 if the wreck still took damage; it has to
  // stay at 0.
  Ram(2);
  RunFor(5);
  EXPECT_EQ(RunWide::CoinBalance() - before, pay);
  EXPECT_FLOAT_EQ(health->Health, 0);
}

TEST_F(TargetVehicleTest, OnlyThePlayerDamagesTheTarget) {
  Play(15, 15);
  ram->SetTag(game::tags::PoliceCar);
  Ram(3);
  EXPECT_FLOAT_EQ(health->Health, 100);
}

TEST_F(TargetVehicleTest, SwitchedOffAndOnTheTargetStartsOverWhereItWas) {
  Play(15, 15);
  // Leaves 100 - 60 = 40 health, low enough that smoke is burning and the reset has something to
  // undo.
  Ram(12);
  target->transform().SetPosition({300, 1, 300});
  // Position, smoke, bar and driver are checked while the mission is still off: switching off
  // alone must reset them, before anything is enabled again.
  level.missions[15]->SetActive(false);
  EXPECT_EQ(target->transform().position(), Vec3(30, 1, 40));
  EXPECT_EQ(Smoke(), (std::vector<bool>{false, false, false, false}));
  EXPECT_FALSE(bar->gameObject()->activeSelf());
  EXPECT_FALSE(ai->enabled());
  level.missions[15]->SetActive(true);
  EXPECT_FLOAT_EQ(health->Health, 100);
  EXPECT_FLOAT_EQ(DragOf(target), 0.01f);
  EXPECT_TRUE(ai->enabled());
}

// ------------------------------------------------------------------ boxes

TEST_F(WorldTest, TheFourthBoxWinsAndLaterBoxesOnlyCount) {
  Destrucable* boxes = nullptr;
  engine::ParticleSystem* burst = nullptr;
  tweak = [&](Level&) {
    GameObject* effect = GameObject::Create("BoxBreak");
    burst = effect->AddComponent<engine::ParticleSystem>();
    GameObject* chips = GameObject::Create("Chips");
    chips->transform().SetParent(&effect->transform());
    chips->AddComponent<engine::ParticleSystem>();
    boxes = GameObject::Create("Boxes")->AddComponent<Destrucable>();
    boxes->destroyedable = effect;
  };
  Play(9, 9);
  // Each call hands the hooks a newly made box, so no box is counted twice.
  for (int i = 1; i <= 3; ++i) Player().TriggerRules(*Tagged(game::tags::BreakableBox));
  EXPECT_FALSE(Won());
  EXPECT_TRUE(burst->isPlaying());
  Player().TriggerRules(*Tagged(game::tags::BreakableBox));
  EXPECT_TRUE(Won());
  EXPECT_EQ(TextOf(level.gpc->RemaingTarget), "4");
  // The flag would otherwise still be true from the fourth box and hide whether the fifth sets it.
  level.gpc->missionComplete = false;  // a fifth box must not win again
  Player().TriggerRules(*Tagged(game::tags::BreakableBox));
  EXPECT_FALSE(Won());
  EXPECT_EQ(boxes->counter, 5);
  EXPECT_EQ(TextOf(level.gpc->RemaingTarget), "5");
}

// ------------------------------------------------------------------ the opening countdown

TEST_F(WorldTest, TheOpeningCountdownHandsTheScreenBackAtGo) {
  openingcutscene* countdown = nullptr;
  engine::Animator* animator = nullptr;
  std::vector<GameObject*> images;
  tweak = [&](Level& l) {
    GameObject* o = l.gpc->openingcutscene.get();
    animator = o->AddComponent<engine::Animator>();
    // Switched off here so that the countdown itself has to enable it.
    animator->SetEnabled(false);
    countdown = o->AddComponent<openingcutscene>();
    for (const char* name : {"Three", "Two", "One", "Go"}) {
      GameObject* image = GameObject::Create(name);
      image->SetActive(std::string(name) == "Three");
      images.push_back(image);
    }
    countdown->three = images[0];
    countdown->two = images[1];
    countdown->one = images[2];
    countdown->go = images[3];
  };
  Play(0, 0, 1);  // a new player's first level
  EXPECT_TRUE(Shown(level.gpc->openingcutscene));
  EXPECT_FALSE(Shown(level.gpc->MainCamera));
  EXPECT_FALSE(animator->enabled());
  RunFor(0.55);
  EXPECT_TRUE(animator->enabled()) << "half a second after the countdown appeared";
  // The steps are called by hand in countdown order, each image hidden before the next is shown.
  // `HideGo` comes last, and after it the main camera and canvas must be back.
  countdown->HideThree();
  countdown->ShowTwo();
  EXPECT_FALSE(images[0]->activeSelf());
  EXPECT_TRUE(images[1]->activeSelf());
  countdown->HideTwo();
  countdown->ShowOne();
  countdown->HideOne();
  countdown->ShowGo();
  EXPECT_TRUE(images[3]->activeSelf());
  countdown->HideGo();
  EXPECT_FALSE(images[3]->activeSelf());
  EXPECT_TRUE(Shown(level.gpc->MainCamera));
  EXPECT_TRUE(Shown(level.gpc->maincanvas));
  EXPECT_TRUE(level.gpc->indicatorpane->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_TRUE(level.gpc->indicatorpane->transform().GetChild(3)->gameObject().activeSelf());
  EXPECT_FALSE(Shown(level.gpc->openingcutscene));
}

// ------------------------------------------------------------------ cutscene camera

struct CutsceneCase {
  int fromMenu, freeMode;
  bool cameraLeftOn;
};

TEST_F(WorldTest, EndingACutsceneLeavesItsCameraOnFromTheMenuOrInFreeMode) {
  // Neither flag switches the cutscene camera off; either one alone leaves it on. Both together
  // are not covered.
  const CutsceneCase cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  for (const CutsceneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "FromMenu " << c.fromMenu << " FreeMode " << c.freeMode);
    Relaunch();
    GameObject* driving = GameObject::Create("DrivingCamera");
    GameObject* hud = GameObject::Create("Hud");
    GameObject* cut = GameObject::Create("CutsceneCamera");
    GameObject* holder = GameObject::Create("Cutscene");
    // Kept inactive until its three fields are set, because activating it switches the driving
    // camera and HUD off at once.
    holder->SetActive(false);
    auto* sw = holder->AddComponent<DisabaleCutscene>();
    sw->drivingCamera = driving;
    sw->drivingHud = hud;
    sw->cutScene_Camera = cut;
    holder->SetActive(true);
    EXPECT_FALSE(driving->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    // Written after the cutscene has begun, so the values count at the moment it ends.
    PlayerPrefs::SetInt("FromMenu", c.fromMenu);
    PlayerPrefs::SetInt("FreeMode", c.freeMode);
    sw->HideCutsceneCam();
    EXPECT_TRUE(driving->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(cut->activeSelf(), c.cameraLeftOn);
  }
}

// ------------------------------------------------------------------ routes and pedestrians

TEST_F(WorldTest, RouteFollowersReachTheirLastPointAndStayThere) {
  Roam();
  GameObject* p0 = GameObject::Create("P0");
  p0->transform().SetPosition({0, 0, 3});
  GameObject* p1 = GameObject::Create("P1");
  p1->transform().SetPosition({4, 0, 3});

  auto* follower = GameObject::Create("Follower")->AddComponent<Chase_CutSceneController>();
  follower->target = {p0, p1};
  follower->speed = 5;
  auto* walker = GameObject::Create("Walker")->AddComponent<PedestrianControllerNew>();
  walker->target = {p0};
  walker->speed = 5;
  // A route whose first point is also its last, at ten times the speed, must complete too.
  auto* single = GameObject::Create("Single")->AddComponent<Chase_CutSceneController>();
  single->target = {p1};
  single->speed = 50;
  RunFor(3);
  EXPECT_TRUE(follower->complete());
  EXPECT_TRUE(single->complete());
  // The follower completes within a unit of its last point, the walker stands on it.
  const Vec3 done = follower->transform().position();
  EXPECT_LT(glm::distance(done, Vec3(4, 0, 3)), 1);
  EXPECT_EQ(walker->transform().position(), Vec3(0, 0, 3));
  // Moves the last point 36 units away: a follower still tracking it would leave the spot, so the
  // position must match exactly.
  p1->transform().SetPosition({40, 0, 3});
  RunFor(1);
  EXPECT_EQ(follower->transform().position(), done) << "a completed route is over";
}

TEST_F(WorldTest, AKnockedOutPedestrianFreezesAndIsGoneTwoSecondsAfterTheFirstHit) {
  Roam();
  GameObject* figures[2] = {GameObject::Create("Walker"), GameObject::Create("Runner")};
  GameObject* ped = GameObject::Create("Pedestrian");
  // Inactive until both figures are listed, so the choice made on activation has the full list.
  ped->SetActive(false);
  ped->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
  ped->AddComponent<engine::Rigidbody>()->SetUseGravity(false);
  auto* walk = ped->AddComponent<platform::PedestrianWalker>();
  auto* knock = ped->AddComponent<CharacterEnabler>();
  for (GameObject* f : figures) {
    f->SetActive(false);
    f->AddComponent<engine::Animator>();
    knock->characterList.emplace_back(f);
  }
  ped->SetActive(true);
  // Either figure may be picked, so the checks use `c` and `1 - c` rather than fixed indices.
  const int c = knock->chosen();
  ASSERT_TRUE(c == 0 || c == 1);
  EXPECT_TRUE(figures[c]->activeSelf());
  EXPECT_FALSE(figures[1 - c]->activeSelf());

  GameObject* car = Tagged(game::tags::Player, true, "Car");
  auto hit = [&] {
    return engine::ContactDispatch::TriggerEnter(*car->GetComponent<engine::BoxCollider>(),
                                                 *ped->GetComponent<engine::BoxCollider>());
  };
  ASSERT_TRUE(hit());
  EXPECT_FALSE(walk->enabled());
  EXPECT_FALSE(figures[c]->GetComponent<engine::Animator>()->enabled());
  // Gravity was set off above and comes on only for the second figure.
  EXPECT_EQ(ped->GetComponent<engine::Rigidbody>()->useGravity(), c == 1);
  // The second hit lands at 1 s and the last check at 2.05 s, only 1.05 s after it. A hit that
  // restarted the wait would leave the pedestrian active there.
  RunFor(1);
  ASSERT_TRUE(hit());
  RunFor(1.05);
  EXPECT_FALSE(ped->activeSelf()) << "2 s after the first hit";
}

// ------------------------------------------------------------------ obstacles and lightning

TEST_F(WorldTest, ARotatingObstacleTurnsAtItsSpeed) {
  Roam();
  auto* obstacle = GameObject::Create("Gate")->AddComponent<moveObstacle>();
  obstacle->speed = 45;
  RunFor(1);
  // 45 degrees a second for one second, with a degree of slack for frame steps.
  EXPECT_NEAR(obstacle->transform().eulerAngles().y, 45, 1);
}

TEST_F(WorldTest, LightningFlashesBrieflyEveryTenToNineteenSeconds) {
  Roam();
  GameObject* sky = GameObject::Create("Storm");
  auto* light = sky->AddComponent<engine::Light>();
  light->intensity = 0.3f;
  sky->AddComponent<engine::AudioSource>()->playOnAwake = false;
  sky->AddComponent<LighningEffect>()->lightningSound = "thunder";
  // Stops just short of the earliest flash, at 10 s.
  RunFor(9.9);
  EXPECT_FALSE(Log::Contains("Lightning 0"));
  bool bright = false;
  // Up to 600 single frames, about 10 s at 60 a second, reach 19.9 s and so pass the latest flash
  // at 19 s. Larger steps could jump over a flash, which is gone by the next frame.
  for (int i = 0; i < 60 * 10 && !bright; ++i) {
    Frames(1);
    bright = light->intensity == 5;
  }
  ASSERT_TRUE(bright) << "a flash by 19 s";
  EXPECT_TRUE(Log::Contains("Lightning 0"));
  Frames(1);
  EXPECT_FLOAT_EQ(light->intensity, 0.3f) << "0.01 s later it rests again";
}

}  // namespace
}  // namespace torvane::game::gameplay_test
