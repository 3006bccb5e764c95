// The mission's other drivers on the real scenes, through the physics: rivals and the runaway wait
// at their start points while the intro has the screen, and the police of the chase strike again
// and again, so a player who only waits loses the chase by its contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "game/gameplay/game_play_controller.h"
#include "tests/game/real_scenes.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;
using real_scenes::FindAnyPath;
using real_scenes::MissionRoot;
using real_scenes::PlayerCar;
using real_scenes::RealScenes;

bool Lost(const GamePlayController& g) { return g.particaleLoss && g.particaleLoss->activeSelf(); }
bool HasScreen(const GamePlayController& g) { return g.MainCamera && g.MainCamera->activeSelf(); }

struct Opening {
  int index;
  const char* scene;
};

class RivalStartTest : public ::testing::TestWithParam<Opening> {};

TEST_P(RivalStartTest, RivalsWaitAtTheirStartUntilThePlayerHasTheScreen) {
  const Opening& o = GetParam();
  RealScenes scenes;
  scenes.EnterCareer(o.index, o.scene);
  ASSERT_EQ(scenes.world.activeSceneName(), o.scene);
  GamePlayController* gpc = GamePlayController::instance.get();
  ASSERT_NE(gpc, nullptr);
  GameObject* opponents = FindAnyPath(MissionRoot(o.index) + "/Opponents");
  ASSERT_NE(opponents, nullptr);
  std::vector<platform::VehicleController*> rivals;
  std::vector<Vec3> starts;
  for (platform::VehicleAiDriver* ai : opponents->GetComponentsInChildren<platform::VehicleAiDriver>()) {
    rivals.push_back(ai->GetComponent<platform::VehicleController>());
    starts.push_back(ai->transform().position());
  }
  ASSERT_FALSE(rivals.empty());
  ASSERT_FALSE(HasScreen(*gpc)) << "the intro plays first";

  double intro = 0;
  for (; intro < 20 && !HasScreen(*gpc); intro += World::kFixedDeltaTime) {
    scenes.world.RunFrame(World::kFixedDeltaTime);
    for (std::size_t i = 0; i < rivals.size(); ++i) {
      Vec3 moved = rivals[i]->transform().position() - starts[i];
      moved.y = 0;
      ASSERT_LT(glm::length(moved), 1.0f) << rivals[i]->gameObject()->Path() << " moved during the intro, at " << intro << " s";
    }
  }
  ASSERT_TRUE(HasScreen(*gpc)) << "the intro ended";
  scenes.Run(6);
  for (std::size_t i = 0; i < rivals.size(); ++i) {
    Vec3 moved = rivals[i]->transform().position() - starts[i];
    moved.y = 0;
    EXPECT_GT(glm::length(moved), 10.0f) << rivals[i]->gameObject()->Path() << " is under way once the player has the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, RivalStartTest,
                         ::testing::Values(Opening{5, "SnowEnvironment"}, Opening{13, "DesertEnvironment"},
                                           Opening{14, "DesertEnvironment"}, Opening{15, "DesertEnvironment"}),
                         [](const ::testing::TestParamInfo<Opening>& p) { return "level_" + std::to_string(p.param.index); });

// A player who never drives is caught, struck again and again, and loses on the tenth contact well
// before the minute is out.
TEST(PoliceChaseTest, APlayerWhoOnlyWaitsLosesTheChaseByThePoliceContacts) {
  RealScenes scenes;
  scenes.EnterCareer(4, "SnowEnvironment");
  ASSERT_EQ(scenes.world.activeSceneName(), "SnowEnvironment");
  GamePlayController* gpc = GamePlayController::instance.get();
  ASSERT_NE(gpc, nullptr);
  ASSERT_NE(PlayerCar(), nullptr);
  engine::Image* bar = gpc->HealthBar.get();
  ASSERT_NE(bar, nullptr);
  double t = 0;
  for (; t < 65 && !Lost(*gpc) && !gpc->missionComplete; t += World::kFixedDeltaTime)
    scenes.world.RunFrame(World::kFixedDeltaTime);
  EXPECT_TRUE(Lost(*gpc)) << "after " << t << " s the health bar is at " << bar->fillAmount()
                          << (gpc->missionComplete ? " and the chase was won by waiting" : "");
  EXPECT_FALSE(gpc->missionComplete);
}

}  // namespace
}  // namespace torvane::game
