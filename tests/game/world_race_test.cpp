/*
 * Lays a straight course of waypoints in a bare world, drives racers along it and checks which
 * node each tracker heads for and which place it holds. A test calls Course and Racer first and
 * Start after them, because Start initialises the trackers that exist by then and only afterwards
 * the ranking. Drive and Steps then run the frames in which trackers and ranking update. Places
 * count from 0 in positionInRace, while the label shows one more.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/ui/text.h"
#include "game/world/current_road_node.h"
#include "game/world/positioning_manager.h"
#include "platform/vehicles/waypoint_path.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Vec3;

/// A straight course along +z with a node every 20 m; names may carry the shortcut markup.
class RaceTest : public ::testing::Test {
 protected:
  void Course(const std::vector<std::string>& names) {
    GameObject* root = GameObject::Create("Course");
    auto* path = root->AddComponent<platform::WaypointPath>();
    // Waypoints are added in the order of names, so an index here is the index a tracker reports
    // as currentNode; index 2 lies at z = 40.
    for (std::size_t i = 0; i < names.size(); ++i) {
      GameObject* node = GameObject::Create(names[i]);
      node->transform().SetPosition({0, 0, 20.0f * static_cast<float>(i)});
      path->waypoints.emplace_back(node);
    }
  }
  currentRoadNode* Racer(const std::string& name, bool isPlayer = false) {
    GameObject* o = GameObject::Create(name);
    auto* t = o->AddComponent<currentRoadNode>();
    t->isPlayer = isPlayer;
    if (isPlayer) {
      // The fixture keeps one label, so a second player racer would replace the one the tests
      // read.
      label = GameObject::Create("Place")->AddComponent<engine::Text>();
      t->positionText = label;
    }
    return t;
  }
  positioningManager* Start() {
    for (currentRoadNode* t : engine::FindObjectsOfType<currentRoadNode>()) t->Initialized();
    auto* ranking = GameObject::Create("Ranking")->AddComponent<positioningManager>();
    ranking->Inilialize();
    return ranking;
  }
  static void At(currentRoadNode* t, float z, float x = 0) { t->transform().SetPosition({x, 0, z}); }
  /// Drives the racer along the course from where it is to z, a metre per physics step.
  void Drive(currentRoadNode* t, float z) {
    float at = t->transform().position().z;
    // Each pass moves at most 1 m and the last covers the remainder, so 0 to 21 takes 21 steps. A
    // racer already at z runs no frame.
    while (std::abs(at - z) > 1e-3f) {
      at += std::clamp(z - at, -1.0f, 1.0f);
      At(t, at);
      Steps(1);
    }
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(0.02);
  }

  engine::World world;
  engine::Text* label = nullptr;
};

TEST_F(RaceTest, TrackersFollowTheNodesAndTheFieldIsRankedFiveTimesASecond) {
  Course({"N0", "N1", "N2", "N3", "N4", "N5"});
  currentRoadNode* me = Racer("Me", true);
  currentRoadNode* a = Racer("A");
  currentRoadNode* b = Racer("B");
  Start();
  // Place 2 is what initialising sets, whatever the size of the field; the last test sees it with
  // a single racer.
  EXPECT_EQ(me->positionInRace, 2);
  Steps(1);
  EXPECT_EQ(label->text, "3") << "before the first ranking";
  Drive(me, 21);
  Drive(a, 41);
  Drive(b, 3);
  // Fifteen frames of 0.02 s make 0.3 s, longer than the 0.2 s between rankings, so the places
  // reflect the final positions.
  Steps(15);
  EXPECT_EQ(a->currentNode, 3);
  EXPECT_EQ(me->currentNode, 2);
  EXPECT_EQ(b->currentNode, 1);
  EXPECT_EQ(a->positionInRace, 0);
  EXPECT_EQ(me->positionInRace, 1);
  EXPECT_EQ(b->positionInRace, 2);
  EXPECT_EQ(label->text, "2");
}

TEST_F(RaceTest, OnTheSameNodeTheNearerRacerLeadsAndATieSharesTheWorsePlace) {
  Course({"N0", "N1", "N2", "N3"});
  currentRoadNode* me = Racer("Me", true);
  currentRoadNode* a = Racer("A");
  currentRoadNode* b = Racer("B");
  Start();
  // All three head for N2 at z = 40: A is 5 m away, the other two 10 m, so nobody gets place 1.
  Drive(me, 30);
  Drive(a, 35);
  Drive(b, 30);
  Steps(15);
  EXPECT_EQ(a->positionInRace, 0);
  EXPECT_EQ(me->positionInRace, 2) << "tied with B: both take the worse place";
  EXPECT_EQ(b->positionInRace, 2);
}

TEST_F(RaceTest, ARaceWithoutAiRacersShowsThePlayerFirst) {
  Course({"N0", "N1", "N2"});
  currentRoadNode* me = Racer("Me", true);
  Start();
  Steps(15);
  // The place started at 2, so 0 shows that a ranking ran without rivals.
  EXPECT_EQ(me->positionInRace, 0);
  EXPECT_EQ(label->text, "1");
}

TEST_F(RaceTest, ThePlayerIsCreditedWithAWholeShortcutAtItsEndNode) {
  Course({"N0", "N1", "ShortCutStart", "ShortCutMid", "ShortCutEnd", "N5", "N6", "N7"});
  currentRoadNode* me = Racer("Me", true);
  currentRoadNode* ai = Racer("Ai");
  Start();
  Drive(me, 16);  // at N1: heading for the shortcut's start node...
  EXPECT_EQ(me->currentNode, 2);
  Steps(1);  // ...which is passed at once, from wherever the player is
  EXPECT_EQ(me->currentNode, 3);
  Drive(ai, 61);  // AI racers take every node
  EXPECT_EQ(ai->currentNode, 4);
  Steps(15);
  // The AI racer's node 4 beats the player's node 3.
  EXPECT_EQ(me->positionInRace, 1);
  // A shortcut node that is not a start is not taken by distance...
  Drive(me, 60);
  Steps(5);
  EXPECT_EQ(me->currentNode, 3);
  // ...but reaching the end node credits the whole shortcut.
  Drive(me, 77);
  Steps(15);
  // The end node has index 4 and lies at z = 80; coming within 3 m of it moves the player from 3
  // straight to 5, past the AI racer.
  EXPECT_EQ(me->currentNode, 5);
  EXPECT_EQ(me->positionInRace, 0);
}

TEST_F(RaceTest, AtTheLastNodeTheTrackerStaysAndKeepsMeasuring) {
  Course({"N0", "N1", "N2"});
  currentRoadNode* me = Racer("Me", true);
  Start();
  Drive(me, 40);
  EXPECT_EQ(me->currentNode, 2);
  Drive(me, 70);
  EXPECT_EQ(me->currentNode, 2);
  // N2 lies at z = 40, so 70 - 40 = 30: the distance grows again once the node is behind.
  EXPECT_NEAR(me->distanceFromNextNode, 30, 1e-3);
}

TEST_F(RaceTest, InitialisingAgainReloadsTheCourseWithoutDuplicates) {
  Course({"N0", "N1", "N2"});
  currentRoadNode* me = Racer("Me", true);
  Start();
  Drive(me, 40);
  me->Initialized();
  // Appending to the old list instead of replacing it would give 6.
  EXPECT_EQ(me->roadNodes.size(), 3u);
  EXPECT_EQ(me->currentNode, 0);
  EXPECT_EQ(me->positionInRace, 2);
}

}  // namespace
}  // namespace torvane::game
