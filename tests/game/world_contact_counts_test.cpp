// The player's car has two colliders (its body box and the "Player" shell around it). Driven through
// the real scenes' lines and into their rocks and police car through the physics, it counts as one
// car: one lap per pass, one payment per finish, one hit per touch, at any speed and whichever
// steps its colliders meet the other side in.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/terrain.h"
#include "engine/prefs/player_prefs.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "game/foundation/run_wide.h"
#include "game/gameplay/game_play_controller.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;
using real_scenes::FindAnyPath;
using real_scenes::GroundAt;
using real_scenes::MissionRoot;
using real_scenes::PlayerCar;
using real_scenes::RealScenes;

struct Approach {
  float kmh;
  /// Where in one step's travel the car starts, as a fraction of it.
  float phase;
};

std::string Name(const Approach& a) {
  return std::to_string(static_cast<int>(a.kmh)) + "kmh_phase" + std::to_string(static_cast<int>(a.phase * 100));
}

class ContactCountsTest : public ::testing::TestWithParam<Approach> {
 protected:
  void Enter(int index, const char* scene) {
    scenes.EnterCareer(index, scene);
    ASSERT_EQ(scenes.world.activeSceneName(), scene);
    car = PlayerCar();
    ASSERT_NE(car, nullptr);
    gpc = GamePlayController::instance.get();
    ASSERT_NE(gpc, nullptr);
    scenes.Run(1);  // the car settles on its wheels
    start = car->transform().position();
    groundY = start.y;
  }

  /// Puts the car `gap` metres (plus the case's phase of a step) before `target` on the line through
  /// it along `along`, facing it, and holds the case's speed for `seconds` or until `stop` says so.
  template <class Stop>
  void DriveAt(const GameObject& target, const Vec3& along, float gap, double seconds, Stop&& stop, float sideways = 0) {
    const Approach& a = GetParam();
    const float perStep = a.kmh / 3.6f * static_cast<float>(World::kFixedDeltaTime);
    const Vec3 dir = glm::normalize(Vec3(along.x, 0, along.z));
    const Vec3 side(dir.z, 0, -dir.x);
    Vec3 at = target.transform().position() - dir * (gap + a.phase * perStep) + side * sideways;
    at.y = groundY + GroundAt(at) - GroundAt(start);  // on the ground there, as at the start
    car->transform().SetPosition(at);
    car->transform().SetRotation(glm::quatLookAt(-dir, Vec3(0, 1, 0)));
    car->GetComponent<engine::Rigidbody>()->SetAngularVelocity(Vec3(0));
    for (double t = 0; t < seconds && !stop(); t += World::kFixedDeltaTime) {
      car->SetSpeedKmh(a.kmh);
      scenes.world.RunFrame(World::kFixedDeltaTime);
    }
  }

  /// Stops the car where it is.
  void Halt() {
    car->SetSpeedKmh(0);
    scenes.world.RunFrame(World::kFixedDeltaTime);
  }

  RealScenes scenes;
  platform::VehicleController* car = nullptr;
  GamePlayController* gpc = nullptr;
  float groundY = 0;
  Vec3 start{0, 0, 0};
};

// The two-lap race: the lap line counts one lap a pass, so the finish opens after the second.
TEST_P(ContactCountsTest, EachPassOverTheLapLineIsOneLap) {
  Enter(14, "DesertEnvironment");
  GameObject* line = FindAnyPath(MissionRoot(14) + "/Course/LapLine");
  GameObject* gate = FindAnyPath(MissionRoot(14) + "/Course/LastLapGate");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(gate, nullptr);
  const Vec3 forward = line->transform().forward();
  const double seconds = 14.0 / (GetParam().kmh / 3.6);
  DriveAt(*line, forward, 6, seconds, [] { return false; });
  Halt();
  EXPECT_EQ(gpc->lapcount, 1);
  EXPECT_FALSE(gate->activeSelf()) << "the finish waits for the second lap";
  DriveAt(*line, forward, 6, seconds, [] { return false; });
  Halt();
  EXPECT_EQ(gpc->lapcount, 2);
  EXPECT_TRUE(gate->activeSelf());
}

// The desert race's finish pays its 1,600 coins once.
TEST_P(ContactCountsTest, TheFinishPaysOnce) {
  Enter(13, "DesertEnvironment");
  GameObject* finish = FindAnyPath(MissionRoot(13) + "/Course/Finish");
  ASSERT_NE(finish, nullptr);
  const int before = RunWide::CoinBalance();
  DriveAt(*finish, finish->transform().forward(), 6, 14.0 / (GetParam().kmh / 3.6), [] { return false; });
  Halt();
  scenes.Run(6);  // past the payment, four seconds after the win
  EXPECT_TRUE(gpc->missionComplete);
  EXPECT_EQ(RunWide::CoinBalance() - before, 1600);
}

// One run into a rock is one hit (the counter grows by 2 a hit).
TEST_P(ContactCountsTest, ARunIntoARockIsOneHit) {
  Enter(13, "DesertEnvironment");
  GameObject* rock = FindAnyPath(MissionRoot(13) + "/Targets/Rock00");
  ASSERT_NE(rock, nullptr);
  DriveAt(*rock, Vec3(0, 0, 1), 5, 1.5, [] { return false; });
  Halt();
  scenes.Run(1);
  EXPECT_EQ(gpc->counterhit, 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ContactCountsTest,
                         ::testing::Values(Approach{18, 0}, Approach{18, 0.5f}, Approach{30, 0}, Approach{30, 0.35f},
                                           Approach{30, 0.7f}, Approach{80, 0}, Approach{80, 0.5f}),
                         [](const ::testing::TestParamInfo<Approach>& p) { return Name(p.param); });

class LoseCountsTest : public ContactCountsTest {};

// Level 13 is lost on the 25th rock hit, not before.
TEST_P(LoseCountsTest, TheDesertRaceIsLostOnTheTwentyFifthRockHit) {
  Enter(13, "DesertEnvironment");
  GameObject* rock = FindAnyPath(MissionRoot(13) + "/Targets/Rock00");
  ASSERT_NE(rock, nullptr);
  const auto lost = [this] { return gpc->particaleLoss && gpc->particaleLoss->activeSelf(); };
  for (int hit = 1; hit <= 25; ++hit) {
    const int count = gpc->counterhit;
    DriveAt(*rock, Vec3(0, 0, 1), 5, 1.0, [&] { return gpc->counterhit != count || lost(); });
    Halt();
    scenes.Run(0.3);
    if (hit < 25) {
      ASSERT_FALSE(lost()) << "lost after " << hit << " hits";
      ASSERT_EQ(gpc->counterhit, 2 * hit);
    }
  }
  EXPECT_TRUE(lost());
}

// The police chase is lost on the 10th contact with the police car, not before.
TEST_P(LoseCountsTest, ThePoliceChaseIsLostOnTheTenthContact) {
  Enter(4, "SnowEnvironment");
  GameObject* police = gpc->policecar.get();
  ASSERT_NE(police, nullptr);
  police->SetActive(true);
  if (auto* ai = police->GetComponent<platform::VehicleAiDriver>()) ai->SetEnabled(false);
  if (auto* v = police->GetComponent<platform::VehicleController>()) v->controlEnabled = false;
  engine::Image* bar = gpc->HealthBar.get();
  ASSERT_NE(bar, nullptr);
  const auto lost = [this] { return gpc->particaleLoss && gpc->particaleLoss->activeSelf(); };
  for (int contact = 1; contact <= 10; ++contact) {
    // the police car waits on the road 30 m ahead of the start; the player drives into it
    const GameObject* startPoint = FindAnyPath("/StartPoints/Start04");
    const Vec3 start = startPoint->transform().position();
    const Vec3 ahead = glm::normalize(Vec3(startPoint->transform().forward().x, 0, startPoint->transform().forward().z));
    car->transform().SetPosition({start.x, groundY, start.z});
    Halt();
    Vec3 waiting = start + ahead * 30.0f;
    waiting.y = groundY + GroundAt(waiting) - GroundAt(start);
    police->transform().SetPosition(waiting);
    police->transform().SetRotation(startPoint->transform().rotation());
    police->GetComponent<engine::Rigidbody>()->SetVelocity(Vec3(0));
    scenes.Run(0.5);
    // the driver lets go at the bump, as a player who touched it would
    const float fill = bar->fillAmount();
    DriveAt(*police, ahead, 6, 1.0, [&] { return bar->fillAmount() < fill || lost(); });
    Halt();
    scenes.Run(0.5);
    if (contact < 10) {
      ASSERT_FALSE(lost()) << "lost after " << contact << " contacts";
      ASSERT_NEAR(bar->fillAmount(), 1 - 0.09f * contact, 1e-3f) << "after " << contact << " contacts";
    }
  }
  EXPECT_TRUE(lost());
}

INSTANTIATE_TEST_SUITE_P(Speeds, LoseCountsTest, ::testing::Values(Approach{30, 0}, Approach{30, 0.5f}),
                         [](const ::testing::TestParamInfo<Approach>& p) { return Name(p.param); });

}  // namespace
}  // namespace torvane::game
