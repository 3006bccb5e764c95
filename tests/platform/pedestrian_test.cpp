/*
 * Walks pedestrians along short routes in a world stepped at 60 frames a second, and checks where
 * they are, which way they face and how their figure moves. Walker builds the route from separate
 * point objects, and Seconds runs the frames that move the walker and swing the leg of its
 * animator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "platform/pedestrians/pedestrian_animator.h"
#include "platform/pedestrians/pedestrian_walker.h"

namespace torvane::platform {
namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60;

class PedestrianTest : public ::testing::Test {
 protected:
  // Adding 0.5 rounds to the nearest frame, so a division landing just under 60 does not lose one;
  // 1.1 seconds gives 66 frames.
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) world.RunFrame(kFrame);
  }
  PedestrianWalker* Walker(const std::vector<Vec3>& points, float speed) {
    GameObject* o = GameObject::Create("Pedestrian");
    auto* w = o->AddComponent<PedestrianWalker>();
    w->speed = speed;
    for (std::size_t i = 0; i < points.size(); ++i) {
      GameObject* p = GameObject::Create("Point " + std::to_string(i));
      p->transform().SetPosition(points[i]);
      w->route.emplace_back(p);
    }
    return w;
  }
  engine::World world;
};

TEST_F(PedestrianTest, WalksTheRouteAtItsPaceFacingAheadAndStaysAtTheEnd) {
  // The legs are 4 and 3 long, 7 in all. At speed 2 the walker is at z = 2 after one second, 2
  // past the corner after three, and would have covered 10 after five, so it must stop at 7.
  PedestrianWalker* w = Walker({{0, 0, 0}, {0, 0, 4}, {3, 0, 4}}, 2);
  Seconds(1);
  EXPECT_NEAR(w->transform().position().z, 2, 0.05f);
  EXPECT_GT(glm::dot(w->transform().forward(), Vec3(0, 0, 1)), 0.99f);
  Seconds(2);
  EXPECT_NEAR(glm::length(w->transform().position() - Vec3(2, 0, 4)), 0, 0.05f) << "turned the corner";
  EXPECT_GT(glm::dot(w->transform().forward(), Vec3(1, 0, 0)), 0.99f);
  Seconds(2);
  // Exact equality: the walker must land on the last point, not merely near it.
  EXPECT_EQ(w->transform().position(), Vec3(3, 0, 4));
  EXPECT_TRUE(w->finished());
  EXPECT_NEAR(w->distanceWalked(), 7, 0.01f);
}

TEST_F(PedestrianTest, ADisabledWalkerStopsWhereItIsAndItsFigureFreezes) {
  PedestrianWalker* w = Walker({{0, 0, 0}, {0, 0, 10}}, 1);
  GameObject* figure = GameObject::Create("Figure");
  figure->transform().SetParent(&w->transform(), false);
  GameObject* leg = GameObject::Create("Left Leg");
  leg->transform().SetParent(&figure->transform(), false);
  auto* anim = figure->AddComponent<PedestrianAnimator>();
  anim->leftLeg = leg;
  anim->strideLength = 1;

  // At speed 1 and stride 1 this is 1.1 strides, so the phase is 0.1.
  Seconds(1.1);
  EXPECT_NEAR(anim->phase(), 0.1f, 0.03f) << "one stride a metre";
  EXPECT_GT(std::abs(leg->transform().localRotation().x), 0.01f) << "the leg swings while walking";

  // Walker and animator are switched off separately, as they sit on different objects.
  w->SetEnabled(false);
  anim->SetEnabled(false);
  const Vec3 at = w->transform().position();
  const engine::Quat pose = leg->transform().localRotation();
  Seconds(1);
  EXPECT_EQ(w->transform().position(), at);
  EXPECT_EQ(leg->transform().localRotation(), pose) << "frozen in its pose";

  w->SetEnabled(true);
  Seconds(1);
  EXPECT_NEAR(w->transform().position().z, at.z + 1, 0.05f) << "walks on toward the same point";
}

// With no second point there is no segment to follow, yet the route must still count as finished.
TEST_F(PedestrianTest, ARouteOfOnePointIsReachedAndKept) {
  PedestrianWalker* w = Walker({{1, 0, 1}}, 5);
  Seconds(1);
  EXPECT_EQ(w->transform().position(), Vec3(1, 0, 1));
  EXPECT_TRUE(w->finished());
}

}  // namespace
}  // namespace torvane::platform
