// The mission content of the real gameplay scenes keeps the placement rules the driving-world
// rules rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/tags.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_files.h"
#include "game/gameplay/game_play_controller.h"
#include "game/world/character_enabler.h"
#include "game/world/checkpoint.h"
#include "game/world/checkpoint_handler.h"
#include "game/world/distance_tracker.h"
#include "game/world/health_system_ai.h"
#include "game/world/lighning_effect.h"
#include "game/world/missio_picker_data.h"
#include "game/world/navmesh_path_draw.h"
#include "game/world/player_respawn.h"
#include "game/world/wrong_direction_detector.h"
#include "platform/vehicles/vehicle_controller.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Tag;

// Searching backwards from position 0 can match only at the start, so this is a prefix test. The
// slash that ends the callers' prefixes keeps a longer mission name from matching.
bool Under(const GameObject* o, const std::string& pathPrefix) { return o->Path().rfind(pathPrefix, 0) == 0; }

// Walks the whole current world, inactive objects included; the boxes of a mission that has not
// started are found this way. Returning true keeps the walk going.
std::vector<GameObject*> Tagged(Tag tag) {
  std::vector<GameObject*> out;
  engine::World::Current().ForEachObject([&](GameObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
    return true;
  });
  return out;
}

class SceneContentTest : public ::testing::TestWithParam<const char*> {
 protected:
  // A failed assertion here makes the test framework skip the test body, so the tests can rely on
  // a loaded scene.
  void SetUp() override { ASSERT_TRUE(files.LoadInto(GetParam())); }
  template <class T>
  static std::vector<T*> All() {
    // The flag includes inactive objects. Missions and vehicles are inactive in a freshly loaded
    // scene, so without it the checks would find little to look at.
    return engine::FindObjectsOfType<T>(true);
  }
  std::string Scene() const { return GetParam(); }

  engine::World world;
  engine::SceneFiles files{TORVANE_SOURCE_ASSETS};
};

TEST_P(SceneContentTest, EveryMissionHasItsCourseGuidanceAndRespawnDirection) {
  GamePlayController* gpc = All<GamePlayController>().front();
  PlayerRespawn* respawn = All<PlayerRespawn>().front();
  EXPECT_FALSE(All<Checkpoint>().empty()) << "at least one respawn checkpoint";
  for (Checkpoint* c : All<Checkpoint>()) {
    // The two bounds are assertions because the index is used to read the list right after them.
    ASSERT_GE(c->checkpointIndex, 0);
    ASSERT_LT(c->checkpointIndex, static_cast<int>(respawn->checkpoints.size()));
    // A checkpoint's index must be its own slot in the respawn list: the one with index 2 has to
    // be the object at checkpoints[2].
    EXPECT_EQ(respawn->checkpoints[static_cast<std::size_t>(c->checkpointIndex)].get(), c->gameObject());
  }
  int elements = 0;
  // Summed over all handlers, so a single empty handler is accepted as long as another has
  // elements.
  for (CheckpointHandler* h : All<CheckpointHandler>()) elements += static_cast<int>(h->AllcheckPoints.size());
  EXPECT_GT(elements, 0) << "at least one checkpoint-sequence element";

  // Missions and respawn directions share the index i, so the mission in slot 3 uses levels[3].
  // Empty mission slots are skipped but still take up an index.
  for (std::size_t i = 0; i < gpc->AllMissions.size(); ++i) {
    GameObject* mission = gpc->AllMissions[i].get();
    if (!mission) continue;
    SCOPED_TRACE(mission->Path());
    EXPECT_FALSE(mission->activeSelf()) << "a mission starts only when it is chosen";
    ASSERT_LT(i, respawn->levels.size());
    EXPECT_TRUE(respawn->levels[i]) << "a respawn direction for every mission";
    // The search must include inactive children, since the mission itself is off.
    auto* guide = mission->GetComponentInChildren<NavmeshPathDraw>(true);
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->destination);
    EXPECT_TRUE(mission->GetComponentInChildren<platform::WaypointPath>(true)) << "a course for the autopilot";
  }
}

TEST_P(SceneContentTest, OnlyThePlayersVehiclesCarryTheGuidanceAndNoVehicleRunsBeforeItsMission) {
  for (platform::VehicleController* v : All<platform::VehicleController>()) {
    SCOPED_TRACE(v->gameObject()->Path());
    // Asks for the state in the hierarchy, so a vehicle may be switched on itself while a parent
    // keeps it off.
    EXPECT_FALSE(v->gameObject()->activeInHierarchy());
    const bool player = v->playerInput;
    // Comparing for equality checks both directions: a player's vehicle must have the component
    // and an AI vehicle must not.
    EXPECT_EQ(v->GetComponent<WrongDirectionDetector>() != nullptr, player);
    EXPECT_EQ(v->GetComponent<DistanceTracker>() != nullptr, player);
  }
  for (WrongDirectionDetector* w : All<WrongDirectionDetector>()) EXPECT_TRUE(w->trackDirectionPoint);
}

TEST_P(SceneContentTest, MissionObjectsAreWhereTheirMissionsAre) {
  const std::string scene = Scene();
  const auto boxes = Tagged(game::tags::BreakableBox);
  if (scene == "ForestEnvironment") {
    EXPECT_GE(boxes.size(), 5u);
    for (GameObject* b : boxes) EXPECT_TRUE(Under(b, "/Missions/Mission09/")) << b->Path();
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  const auto targets = All<HealthSystemAI>();
  if (scene == "DesertEnvironment") {
    // Asserted, not just expected, because the lines below read targets[0].
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_TRUE(Under(targets[0]->gameObject(), "/Missions/Mission15/"));
    ASSERT_TRUE(targets[0]->HealthUI);
    EXPECT_FLOAT_EQ(targets[0]->HealthUI->minValue(), 0);
    EXPECT_FLOAT_EQ(targets[0]->HealthUI->maxValue(), 100);
    EXPECT_EQ(All<GamePlayController>().front()->policecar->name(), "PoliceCar");
  } else {
    EXPECT_TRUE(targets.empty());
  }
  // A scene without such racers passes these two loops untouched; the minimum counts that follow
  // catch racers missing from their own scene.
  for (GameObject* racer : Tagged(game::tags::RaceCar)) EXPECT_EQ(scene, "SnowEnvironment") << racer->Path();
  for (GameObject* racer : Tagged(game::tags::RaceCarDesert)) EXPECT_EQ(scene, "DesertEnvironment") << racer->Path();
  if (scene == "SnowEnvironment") {
    EXPECT_FALSE(Tagged(game::tags::RaceCar).empty());
  }
  if (scene == "DesertEnvironment") {
    EXPECT_GE(Tagged(game::tags::RaceCarDesert).size(), 2u);
  }

  const auto pickers = Tagged(game::tags::ChallengePicker);
  // Both sides are booleans, so pickers are required in FreeWorld and forbidden in the other
  // scenes. The walker and lightning checks below work the same way.
  EXPECT_EQ(!pickers.empty(), scene == "FreeWorld");
  for (GameObject* p : pickers) EXPECT_TRUE(p->GetComponent<MissioPickerData>()) << p->Path();
  const bool walkers = scene == "FreeWorld" || scene == "SnowEnvironment";
  EXPECT_EQ(!All<CharacterEnabler>().empty(), walkers);
  EXPECT_EQ(!All<LighningEffect>().empty(), scene == "ForestEnvironment");
}

// The names are used twice: to load the scene and to choose the expectations above. A scene added
// here falls into the else branches unless the tests name it.
INSTANTIATE_TEST_SUITE_P(GameplayScenes, SceneContentTest,
                         ::testing::Values("SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"));

}  // namespace
}  // namespace torvane::game
