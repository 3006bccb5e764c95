/*
 * Checks the pure arithmetic behind frame pacing and interface scaling through static functions,
 * so no window, display or clock is needed.
 */
#include "frontend/frame_pacer.h"

#include <gtest/gtest.h>

#include "frontend/desktop_loop.h"

namespace torvane::frontend {
namespace {

TEST(FramePacerTest, TheApplicationsTargetWinsOverTheDisplayAndVsyncAloneIsEnoughOnlyWhenFastEnough) {
  struct Case {
    int target, refresh;
    bool vsync;
    int rate;
    bool sleeps;
  };
  // A target of -1 falls back to the refresh rate, and a refresh of 0 to 60. Vsync replaces
  // sleeping only when the refresh rate is known and the wanted rate is not below it.
  const Case cases[] = {
      {-1, 60, true, 60, false},  // the platform default: the display's rate, by vsync
      {30, 60, true, 30, true},   // a lower target needs sleeping between vsyncs
      {60, 60, true, 60, false},  {120, 60, true, 120, false},
      {-1, 0, false, 60, true},   // nothing known: 60, by sleeping
      {-1, 144, false, 144, true}, {45, 0, true, 45, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "target " << c.target << " refresh " << c.refresh << " vsync " << c.vsync);
    EXPECT_EQ(FramePacer::RateFor(c.target, c.refresh), c.rate);
    EXPECT_EQ(FramePacer::NeedsSleep(c.target, c.refresh, c.vsync), c.sleeps);
  }
}

TEST(FramePacerTest, TheInterfaceFitsAReferenceScreenInAnyWindow) {
  struct Case {
    int w, h;
    float scale;
  };
  // The scale is the smaller of width / 1280 and height / 720: 1920x1200 gives min(1.5, 1.67) =
  // 1.5.
  const Case cases[] = {{1280, 720, 1}, {2560, 1440, 2}, {1920, 1200, 1.5f}, {640, 720, 0.5f}, {3840, 1080, 1.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(DesktopLoop::InterfaceScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace torvane::frontend
