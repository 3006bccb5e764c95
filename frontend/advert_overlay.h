#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect.h"

struct ImDrawList;

namespace torvane::frontend {

class UiRenderer;

/// A banner view the advert network wants on screen.
struct AdvertBanner {
  enum class Anchor { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
  std::uint64_t id = 0;
  /// Size in interface units (the network's density-independent units).
  int width = 320, height = 50;
  Anchor anchor = Anchor::Bottom;
  /// When set, x and y place the top-left corner, from the top-left of the screen.
  bool custom = false;
  int x = 0, y = 0;
  bool loaded = true;
};

/// The full-screen advert open now.
struct AdvertFullScreen {
  std::uint64_t id = 0;
  bool rewarded = false;
  bool rewardEarned = false;
};

/// The advert network as the overlay sees it; the program that hosts the game connects it.
class AdvertSource {
 public:
  virtual ~AdvertSource() = default;
  virtual std::vector<AdvertBanner> Banners() const = 0;
  virtual std::optional<AdvertFullScreen> FullScreen() const = 0;
  /// The player closes the open full-screen advert.
  virtual void Close() = 0;
  /// The player has watched the open rewarded advert to the end.
  virtual void EarnReward() = 0;
  virtual void ClickBanner(std::uint64_t id) = 0;
  virtual void ClickFullScreen() = 0;
};

/// Draws the test network's adverts over the game and lets the player deal with them: banners
/// (320×50) and rectangles (300×250) where the game placed them; interstitials over the whole
/// screen with a close button after two seconds; rewarded adverts with a five-second countdown
/// that earns the reward and a close button that forfeits it before then. Every advert is marked
/// as a test advert.
class AdvertOverlay {
 public:
  static constexpr double kInterstitialCloseDelay = 2.0;
  static constexpr double kRewardSeconds = 5.0;

  explicit AdvertOverlay(AdvertSource* source) : source_(source) {}

  /// Advances the open advert's clock by real seconds; earns the reward when its time is up.
  void Update(double realSeconds);
  /// Draws on `list`, for a screen `screen` interface units large drawn `scale` pixels per unit.
  void Draw(ImDrawList* list, const UiRenderer& ui, engine::Vec2 screen, float scale);
  /// Whether a press at this interface point belongs to the overlay.
  bool Captures(engine::Vec2 point) const;
  /// A press at an interface point (bottom-left origin); true when the overlay used it.
  bool Click(engine::Vec2 point);

  /// Where a banner goes on a screen of this size (interface units, bottom-left origin).
  static engine::Rect Place(const AdvertBanner& banner, engine::Vec2 screen);
  /// The full-screen advert's close button, shown or not.
  static engine::Rect CloseButton(engine::Vec2 screen);
  /// Seconds left before the close button of an interstitial shows, or before a reward is earned.
  double secondsLeft() const;
  bool closeShown() const;

 private:
  AdvertSource* source_;
  std::uint64_t openId_ = 0;
  bool openRewarded_ = false;
  bool earned_ = false;
  double openFor_ = 0;
  engine::Vec2 screen_{1280, 720};
};

}  // namespace torvane::frontend
