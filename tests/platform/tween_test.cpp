/*
 * Checks that tweens started through the static TweenRunner calls advance with the frames of the
 * world the runner is installed in. The tests cover arrival at the end value, replacement by a
 * later tween, paused game time, and ends other than normal completion. The easing curves are
 * checked on their own, without a world.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "platform/tween/tween_runner.h"

namespace torvane::platform {
namespace {

using engine::GameObject;
using engine::Vec3;

constexpr double kFrame = 1.0 / 60;

class TweenTest : public ::testing::Test {
 protected:
  void Seconds(double s) {
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) world.RunFrame(kFrame);
  }
  engine::World world;
  // Initialised from world, so it must stay declared after it.
  TweenRunner& tweens = TweenRunner::Install(world);
};

TEST_F(TweenTest, MovesATransformToItsPositionOverTheDurationThenCompletes) {
  GameObject* stage = GameObject::Create("Garage");
  stage->transform().SetPosition({0, 0, 0});
  int completed = 0;
  TweenOptions linear;
  linear.ease = Ease::Linear;
  linear.onComplete = [&] { ++completed; };
  const TweenId id = TweenRunner::MoveTo(stage->transform(), {10, 2, -4}, 0.5, linear);

  // Fifteen of the 30 frames have run, so x is 5. A frame moves it by 0.33, so the tolerance of
  // 0.2 would show a tween one frame off.
  Seconds(0.25);
  EXPECT_NEAR(stage->transform().position().x, 5, 0.2f) << "halfway at half time";
  EXPECT_TRUE(TweenRunner::IsRunning(id));
  Seconds(0.3);
  EXPECT_EQ(stage->transform().position(), Vec3(10, 2, -4)) << "lands exactly";
  EXPECT_FALSE(TweenRunner::IsRunning(id));
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(tweens.runningCount(), 0u);
}

TEST_F(TweenTest, ChangesACameraFieldOfViewAndTheLatestTweenOfATargetWins) {
  GameObject* o = GameObject::Create("Menu Camera");
  auto* cam = o->AddComponent<engine::Camera>();
  cam->SetFieldOfView(28);
  const TweenId first = TweenRunner::FieldOfViewTo(*cam, 26, 0.5);
  Seconds(0.1);
  // Starts while the first is a fifth of the way through. If both kept running, they would write
  // different angles to the same camera.
  TweenRunner::FieldOfViewTo(*cam, 40, 0.5);
  EXPECT_FALSE(TweenRunner::IsRunning(first));
  Seconds(0.6);
  EXPECT_EQ(cam->fieldOfView(), 40);
}

TEST_F(TweenTest, ScaledTweensFreezeWithTheGameAndRealTimeOnesDoNot) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  TweenOptions real;
  real.unscaled = true;
  TweenRunner::MoveTo(a->transform(), {1, 0, 0}, 0.5);
  TweenRunner::MoveTo(b->transform(), {1, 0, 0}, 0.5, real);
  // Frames still run at scale 0 but game time stands still, so only the tween marked unscaled gets
  // anywhere.
  world.SetTimeScale(0);
  Seconds(1);
  EXPECT_EQ(a->transform().position(), Vec3(0));
  EXPECT_EQ(b->transform().position(), Vec3(1, 0, 0));
  world.SetTimeScale(1);
  // The frozen tween still has its full 0.5 seconds ahead of it.
  Seconds(0.6);
  EXPECT_EQ(a->transform().position(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsWithoutItsCallback) {
  GameObject* o = GameObject::Create("Doomed");
  bool completed = false;
  TweenOptions options;
  options.onComplete = [&] { completed = true; };
  const TweenId id = TweenRunner::MoveTo(o->transform(), {5, 0, 0}, 0.5, options);
  Seconds(0.1);
  // Destroyed 0.1 seconds into a tween of 0.5, so the runner must cope with a target that vanishes
  // halfway.
  engine::Destroy(o);
  Seconds(1);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(TweenRunner::IsRunning(id));

  GameObject* p = GameObject::Create("Killed");
  const TweenId k = TweenRunner::MoveTo(p->transform(), {5, 0, 0}, 0.5);
  // No frame runs between this call and the check, so the end value must be written at once.
  TweenRunner::Kill(k, true);
  EXPECT_EQ(p->transform().position(), Vec3(5, 0, 0)) << "killed with completion: at the end value";
}

// Samples each curve in steps of 0.05. A flat stretch passes, but a curve that overshoots and
// comes back would fail.
TEST(TweenEaseTest, EveryEaseRunsFromZeroToOne) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic, Ease::InOutSine}) {
    EXPECT_NEAR(TweenRunner::Evaluate(e, 0), 0, 1e-6f);
    EXPECT_NEAR(TweenRunner::Evaluate(e, 1), 1, 1e-6f);
    float last = 0;
    for (int i = 1; i <= 20; ++i) {
      const float v = TweenRunner::Evaluate(e, i / 20.0f);
      EXPECT_GE(v, last) << "never turns back";
      last = v;
    }
  }
}

}  // namespace
}  // namespace torvane::platform
