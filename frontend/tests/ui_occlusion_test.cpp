#include "frontend/ui_renderer_occlusion.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace torvane::frontend {
namespace {

// One draw of a walk: where it reaches, and the solid panel it paints (if any).
struct Draw {
  PixelBox reach;
  bool solid = false;
  float round = 0;
};

// Walks the draws twice as the interface does; which of them the second walk draws.
std::vector<bool> Shown(const std::vector<Draw>& draws, const PixelBox* clip = nullptr) {
  UiOcclusion o;
  o.Reset();
  o.Begin(1280, 720);
  if (clip) o.PushClip(*clip);
  for (const Draw& d : draws) {
    o.Shows(d.reach);
    if (d.solid) o.NoteSolid(d.reach, d.round);
  }
  o.Begin(1280, 720);
  if (clip) o.PushClip(*clip);
  std::vector<bool> shown;
  for (const Draw& d : draws) shown.push_back(o.Shows(d.reach));
  return shown;
}

TEST(UiOcclusionTest, OnlyALaterSolidPanelHidesADraw) {
  const PixelBox window{140, 80, 1140, 640};
  struct Case {
    const char* name;
    std::vector<Draw> draws;
    std::vector<bool> shown;
  };
  const Case cases[] = {
      {"a button under the window", {{{300, 300, 400, 360}}, {window, true, 14}}, {false, true}},
      {"a button over the window", {{window, true, 14}, {{300, 300, 400, 360}}}, {true, true}},
      {"a button peeking out at the side", {{{100, 300, 200, 360}}, {window, true, 14}}, {true, true}},
      {"a label in the window's rounded corner", {{{141, 81, 145, 85}}, {window, true, 14}}, {true, true}},
      {"a label in the corner of a square window", {{{142, 82, 146, 86}}, {window, true, 0}}, {false, true}},
      {"a label on the window's faded edge", {{{140, 300, 200, 320}}, {window, true, 0}}, {true, true}},
      {"a panel that is not solid", {{{300, 300, 400, 360}}, {window, false, 14}}, {true, true}},
      {"a draw off the screen", {{{1300, 10, 1400, 60}}}, {false}},
      {"two windows, the later hiding the earlier", {{window, true, 14}, {{100, 40, 1180, 680}, true, 0}}, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Shown(c.draws), c.shown);
  }
}

TEST(UiOcclusionTest, APanelInAScrollViewHidesOnlyWhatShowsOfIt) {
  // The list is clipped to its viewport: its solid card covers only the viewport's part.
  const PixelBox viewport{200, 200, 600, 400};
  const std::vector<Draw> draws = {{{250, 250, 350, 300}},         // under the card, inside the view
                                   {{250, 100, 350, 300}},         // under it, but its top is clipped away
                                   {{150, 150, 700, 450}, true, 0}};
  EXPECT_EQ(Shown(draws, &viewport), (std::vector<bool>{false, false, true}));
  // Without the clip the second draw's top shows above the card.
  const std::vector<Draw> open = {{{250, 100, 350, 300}}, {{150, 150, 700, 450}, true, 0}};
  EXPECT_EQ(Shown(open), (std::vector<bool>{true, true}));
}

TEST(UiOcclusionTest, ADimmerLeavesAHoleOnlyForABigSolidWindowDrawnOverIt) {
  const PixelBox screen{0, 0, 1280, 720};
  struct Case {
    const char* name;
    PixelBox window;
    bool solid, before;
    std::optional<PixelBox> hole;
  };
  const Case cases[] = {
      // Whole pixels inside the faded edge and the corners (14 px round: 0.3 * 14 + 1 = 5.2 in).
      {"a big solid window over it", {140.5f, 80.5f, 1140.5f, 640.5f}, true, false, PixelBox{146, 86, 1135, 635}},
      {"a small window", {600, 300, 700, 400}, true, false, std::nullopt},
      {"a see-through window", {140, 80, 1140, 640}, false, false, std::nullopt},
      {"a window drawn under the dimmer", {140, 80, 1140, 640}, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiOcclusion o;
    auto walk = [&](bool noting) {
      o.Begin(1280, 720);
      if (c.before) {
        o.Shows(c.window);
        if (noting && c.solid) o.NoteSolid(c.window, 14);
      }
      o.Shows(screen);
      const std::optional<PixelBox> hole = o.HoleIn(screen);
      if (!c.before) {
        o.Shows(c.window);
        if (noting && c.solid) o.NoteSolid(c.window, 14);
      }
      return hole;
    };
    walk(true);
    const std::optional<PixelBox> hole = walk(false);
    ASSERT_EQ(hole.has_value(), c.hole.has_value());
    if (hole) {
      EXPECT_EQ(hole->x0, c.hole->x0);
      EXPECT_EQ(hole->y0, c.hole->y0);
      EXPECT_EQ(hole->x1, c.hole->x1);
      EXPECT_EQ(hole->y1, c.hole->y1);
    }
  }
}

}  // namespace
}  // namespace torvane::frontend
