/*
 * Checks by a table how the first window's size is fitted: when it is too large, both sides shrink
 * by the same factor.
 */
#include "frontend/desktop_window.h"

#include <gtest/gtest.h>

namespace torvane::frontend {
namespace {

TEST(DesktopWindowTest, TheFirstWindowKeepsItsShapeInsideTheWorkArea) {
  struct Case {
    const char* name;
    int w, h, areaW, areaH, fitW, fitH;
  };
  // The results leave 16 off the area's width and 48 off its height: 1040 - 48 = 992, and 992 *
  // 1920 / 1080 = 1763.6, cut to 1763.
  const Case cases[] = {
      {"a roomy desktop keeps the size asked", 1280, 720, 1920, 1040, 1280, 720},
      {"a 1280x720 desktop: the title bar stays on screen", 1280, 720, 1280, 720, 1194, 672},
      {"a panel takes height", 1920, 1080, 1920, 1040, 1763, 992},
      {"a narrow desktop limits the width", 1280, 720, 1024, 768, 1008, 567},
      {"an unusable area leaves the size alone", 1280, 720, 10, 10, 1280, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [w, h] = DesktopWindow::FitToArea(c.w, c.h, c.areaW, c.areaH);
    EXPECT_EQ(w, c.fitW);
    EXPECT_EQ(h, c.fitH);
  }
}

}  // namespace
}  // namespace torvane::frontend
