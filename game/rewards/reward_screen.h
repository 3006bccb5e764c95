#pragma once

namespace torvane::engine {
class Component;
}

namespace torvane::game {

/// What the daily rewards ask of the screen they are shown on (the main menu, which sets itself
/// here as it wakes): paying coins and opening the reward panel. Held as a handle, so a
/// destroyed screen reads as none.
class RewardScreen {
 public:
  virtual void AddCoins(int amount) = 0;
  virtual void ShowDailyRewardPanel() = 0;

  /// The screen of this run, or null when none is there.
  static RewardScreen* Current();
  /// `screen` must also be a RewardScreen; null clears it.
  static void Set(engine::Component* screen);

 protected:
  ~RewardScreen() = default;
};

}  // namespace torvane::game
