// The AI driver's line and speed plan, read from courses laid as roads are: the radius of each bend
// from the points alone, the braking before it, crests and downhill runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/vehicles/ai_track.h"
#include "tests/platform/ai_courses.h"

namespace torvane::platform::testing {
namespace {

using ai_courses::Pen;
using engine::Vec3;

constexpr float kG = 9.81f;

/// A car that corners at `lateral` m/s² and brakes at `brake` m/s² on the level.
AiTrack::Car Grip(float lateral, float brake, float top = 50) {
  AiTrack::Car car;
  car.bendSpeed = [lateral](float r) { return std::sqrt(lateral * r); };
  car.brakeDecel = brake;
  car.topSpeed = top;
  return car;
}

float TightestRadius(const AiTrack& t, int from, int to) {
  float r = std::numeric_limits<float>::infinity();
  for (int i = from; i < to; ++i) r = std::min(r, t[i].radius);
  return r;
}

struct Bend {
  const char* name;
  float radius;
  float degrees;
};

class AiTrackBendTest : public ::testing::TestWithParam<Bend> {};

// A bend drawn as points every 4 m reads as its own radius, however tight, and the line keeps to
// the road through it.
TEST_P(AiTrackBendTest, ABendDrawnAsPointsReadsAsItsRadius) {
  const Bend& b = GetParam();
  Pen pen({0, 0, -100});
  pen.Straight(60).Arc(b.radius, b.degrees).Straight(60);
  AiTrack track;
  track.Build(pen.points());
  ASSERT_TRUE(track.pointToPoint());
  const float r = TightestRadius(track, 0, track.WaypointSample(static_cast<int>(pen.points().size()) - 1));
  EXPECT_NEAR(r, b.radius, 0.1f * b.radius);
  for (int i = 0; i < track.WaypointSample(static_cast<int>(pen.points().size()) - 1); ++i)
    EXPECT_LT(ai_courses::OffRoad(pen.points(), track[i].position), 0.5f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Bends, AiTrackBendTest,
                         ::testing::Values(Bend{"hairpin_12m", 12, 180}, Bend{"hairpin_12m_left", 12, -180},
                                           Bend{"bend_25m", 25, 90}, Bend{"sweeper_80m", 80, 60}),
                         [](const ::testing::TestParamInfo<Bend>& p) { return std::string(p.param.name); });

// A route given only by its corners (as the level files' routes are) is rounded into bends that
// stay on a road laid along its legs: the tighter the corner, the tighter the bend.
TEST(AiTrackTest, SparseCornersBecomeBendsThatKeepToTheRoad) {
  const std::vector<Vec3> corners{{0, 0, 0}, {0, 0, 120}, {30, 0, 120}, {30, 0, 0}};  // two right angles 30 m apart
  AiTrack track;
  track.Build(corners);
  ASSERT_FALSE(track.pointToPoint()) << "a loop";
  std::vector<Vec3> road = corners;
  road.push_back(corners.front());
  float tightest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < track.size(); ++i) {
    EXPECT_LT(ai_courses::OffRoad(road, track[i].position), 4.0f) << "sample " << i;
    tightest = std::min(tightest, track[i].radius);
  }
  EXPECT_GT(tightest, 8) << "a bend a car can take";
  EXPECT_LT(tightest, 16) << "no wider than the 30 m between the legs allows";
}

// The plan brakes for the hairpin in time (never faster than it can still slow down from, over the
// distance left) and no earlier than it must.
TEST(AiTrackTest, ThePlanBrakesForAHairpinInTimeAndNoEarlier) {
  Pen pen({0, 0, -150});
  pen.Straight(250).Arc(12, 180).Straight(250);
  AiTrack track;
  track.Build(pen.points());
  const float lateral = 0.8f * kG, brake = 6, top = 45;
  track.Plan(Grip(lateral, brake, top));
  int bendStart = 0;  // where the arc itself begins
  while (!(track[bendStart].radius < 12 * 1.1f)) ++bendStart;
  const float corner = std::sqrt(lateral * 12);
  const float apex = track[bendStart + 18].speed;
  EXPECT_NEAR(apex, corner, 0.1f * corner) << "the hairpin's own speed";
  const float needed = (top * top - corner * corner) / (2 * brake);  // metres of braking from top speed
  for (int i = 0; i < bendStart; ++i) {
    const float d = track[bendStart].distance - track[i].distance;
    EXPECT_LE(track[i].speed, std::sqrt(corner * corner + 2 * brake * d) * 1.05f + 0.1f) << d << " m before the bend";
  }
  int i = bendStart;
  while (i > 0 && track[bendStart].distance - track[i].distance < needed * 1.3f) --i;
  EXPECT_NEAR(track[i].speed, top, 0.01f) << "still flat out " << needed * 1.3f << " m before";
}

// Braking downhill takes longer: the plan starts slowing earlier before a bend at the foot of a
// slope than before the same bend on the level. Over a crest it slows so the wheels keep their load.
TEST(AiTrackTest, DownhillItBrakesEarlierAndOverACrestItSlows) {
  const auto speedBefore = [](float rise, float metres) {
    Pen pen({0, 0, -150});
    pen.Rise(rise).Straight(200).Rise(0).Arc(15, 90).Straight(100);
    AiTrack track;
    track.Build(pen.points());
    track.Plan(Grip(0.8f * kG, 6));
    int bend = 0;
    while (!std::isfinite(track[bend].radius)) ++bend;
    int i = bend;
    while (track[bend].distance - track[i].distance < metres) --i;
    return track[i].speed;
  };
  EXPECT_LT(speedBefore(-0.1f, 60), speedBefore(0, 60) - 1) << "10% downhill";
  EXPECT_GT(speedBefore(0.1f, 60), speedBefore(0, 60) + 1) << "10% uphill";

  // a road over a hill whose top rounds at about 60 m (its slope falls by 0.5 over 30 m)
  Pen hill({0, 0, -150});
  hill.Straight(100);
  for (int k = 0; k <= 10; ++k) hill.Rise(0.25f - 0.05f * static_cast<float>(k)).Straight(3);
  hill.Rise(0).Straight(120);
  AiTrack track;
  track.Build(hill.points());
  track.Plan(Grip(0.8f * kG, 6, 60));
  float slowest = std::numeric_limits<float>::infinity();
  for (int i = 0; i < track.size() / 2; ++i) slowest = std::min(slowest, track[i].speed);
  EXPECT_LT(slowest, std::sqrt(kG * 60)) << "slower than the speed at which the car would leave the ground";
  EXPECT_GT(slowest, 10) << "but not crawling";
}

}  // namespace
}  // namespace torvane::platform::testing
