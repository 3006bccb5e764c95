/*
 * Checks the advert overlay's timing, rewards, banner placement and press handling against a fake
 * network that counts calls. Each test sets the fake's adverts, advances time by passing seconds
 * to Update, then clicks and reads the counters. No real clock or window is involved, and the
 * fixture is rebuilt for each test.
 */
#include "frontend/advert_overlay.h"

#include <gtest/gtest.h>

namespace torvane::frontend {
namespace {

/// An advert network that records what the player did.
class FakeAdverts : public AdvertSource {
 public:
  std::vector<AdvertBanner> banners;
  std::optional<AdvertFullScreen> open;
  int closes = 0, earns = 0, fullScreenClicks = 0;
  std::vector<std::uint64_t> bannerClicks;

  std::vector<AdvertBanner> Banners() const override { return banners; }
  std::optional<AdvertFullScreen> FullScreen() const override { return open; }
  void Close() override {
    ++closes;
    // The advert is gone from the next FullScreen call on, as after a real close.
    open.reset();
  }
  void EarnReward() override {
    ++earns;
    // FullScreen returns a copy, so the overlay sees the earned flag only when it asks again.
    if (open) open->rewardEarned = true;
  }
  void ClickBanner(std::uint64_t id) override { bannerClicks.push_back(id); }
  void ClickFullScreen() override { ++fullScreenClicks; }
};

const engine::Vec2 kScreen{1280, 720};

engine::Vec2 CloseCentre() { return AdvertOverlay::CloseButton(kScreen).center(); }

// The overlay works on a 1280 x 720 screen until it is drawn on another.
class AdvertOverlayTest : public ::testing::Test {
 protected:
  // Declared before the overlay, which keeps its address, so it is built first and destroyed last.
  FakeAdverts net;
  AdvertOverlay overlay{&net};
};

TEST_F(AdvertOverlayTest, AnInterstitialCanBeClosedOnlyAfterTwoSeconds) {
  net.open = AdvertFullScreen{7, false, false};
  overlay.Update(0);
  EXPECT_TRUE(overlay.Captures({10, 10})) << "a full-screen advert takes every press";
  overlay.Update(1.9);
  EXPECT_FALSE(overlay.closeShown());
  // At 1.9 s the press lands where the button will appear, yet counts as a click on the advert. A
  // further 0.2 s makes 2.1 s, past the two-second limit.
  EXPECT_TRUE(overlay.Click(CloseCentre()));
  EXPECT_EQ(net.closes, 0) << "the close button is not there yet";
  EXPECT_EQ(net.fullScreenClicks, 1);
  overlay.Update(0.2);
  EXPECT_TRUE(overlay.closeShown());
  overlay.Click(CloseCentre());
  EXPECT_EQ(net.closes, 1);
  EXPECT_EQ(net.earns, 0);
}

TEST_F(AdvertOverlayTest, ARewardedAdvertEarnsAfterFiveSecondsAndClosingBeforeForfeitsIt) {
  struct Case {
    const char* name;
    double watched;
    int earns;
  };
  const Case cases[] = {{"closed at 4.9 s", 4.9, 0}, {"watched 5 s", 5.0, 1}, {"watched 30 s", 30, 1}};
  std::uint64_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning in place resets the counters while the overlay's pointer stays valid.
    net = FakeAdverts{};
    // A new id for each case makes the overlay restart its clock.
    net.open = AdvertFullScreen{++id, true, false};
    overlay.Update(0);
    EXPECT_TRUE(overlay.closeShown()) << "a rewarded advert can always be closed";
    // Steps of 0.1 s mimic frames, so 4.9 s takes 49 updates. The 1e-9 margin keeps rounding from
    // adding a tiny extra step. The 30 s case shows that the reward is earned once, not on every
    // later update.
    for (double t = 0; t < c.watched - 1e-9; t += 0.1) overlay.Update(std::min(0.1, c.watched - t));
    overlay.Click(CloseCentre());
    EXPECT_EQ(net.earns, c.earns);
    EXPECT_EQ(net.closes, 1);
  }
}

TEST_F(AdvertOverlayTest, ANewAdvertStartsItsOwnClock) {
  net.open = AdvertFullScreen{1, false, false};
  overlay.Update(3);
  EXPECT_TRUE(overlay.closeShown());
  net.open = AdvertFullScreen{2, false, false};
  // The first update with the new id already counts towards it: 2 - 0.1 leaves 1.9 s, with nothing
  // kept from the 3 s before.
  overlay.Update(0.1);
  EXPECT_FALSE(overlay.closeShown());
  EXPECT_NEAR(overlay.secondsLeft(), 1.9, 1e-9);
}

TEST_F(AdvertOverlayTest, BannersGoWhereTheGamePutsThemAndTakeOnlyTheirOwnPresses) {
  using A = AdvertBanner::Anchor;
  struct Case {
    const char* name;
    AdvertBanner banner;
    engine::Vec2 min;
  };
  // Expected corners are bottom-left with y pointing up. Centred: (1280 - 320) / 2 = 480; top: 720
  // - 50 = 670. The custom offset is measured down from the top edge, 720 - 20 - 50 = 650, and
  // overrides the anchor.
  const Case cases[] = {
      {"bottom", {1, 320, 50, A::Bottom}, {480, 0}},
      {"top", {2, 320, 50, A::Top}, {480, 670}},
      {"top right", {3, 320, 50, A::TopRight}, {960, 670}},
      {"bottom left rectangle", {4, 300, 250, A::BottomLeft}, {0, 0}},
      {"centre rectangle", {5, 300, 250, A::Center}, {490, 235}},
      {"custom, from the top-left", {6, 320, 50, A::Top, true, 100, 20}, {100, 650}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Rect r = AdvertOverlay::Place(c.banner, kScreen);
    EXPECT_EQ(r.min, c.min);
    EXPECT_EQ(r.size, engine::Vec2(static_cast<float>(c.banner.width), static_cast<float>(c.banner.height)));
  }
  // This banner covers x 480 to 800 and y 0 to 50, so (640, 25) hits it and (640, 300) misses.
  net.banners = {cases[0].banner};
  EXPECT_TRUE(overlay.Captures({640, 25}));
  EXPECT_FALSE(overlay.Captures({640, 300})) << "the game keeps presses outside the banner";
  EXPECT_TRUE(overlay.Click({640, 25}));
  EXPECT_EQ(net.bannerClicks, std::vector<std::uint64_t>{1});
}

}  // namespace
}  // namespace torvane::frontend
