#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// The menu's simple daily claim: a five-day cycle kept in "CurrentDay" and "LastClaimTime".
/// Every start-up that finds a day or more since the last claim moves the day on by one,
/// claimed or not.
class DailyRewardManager : public engine::Component {
 public:
  /// How "LastClaimTime" is written and read.
  static constexpr const char* kTimeFormat = "MM/dd/yyyy HH:mm:ss";
  static constexpr int kDays = 5;

  engine::Ref<engine::Text> dayText;
  engine::Ref<engine::Text> rewardText;
  engine::Ref<engine::Button> claimButton;
  int currentDay = 1;
  /// Entry n - 1 is the coins of day n as decimal text; other texts pay nothing.
  std::vector<std::string> rewards = {"Coins for day one", "Coins for day two", "Coins for day three",
                                      "Coins for day four", "Coins for day five"};

  void Start() override;

  /// The day check: moves the day on after a day or more, fills the labels, enables the claim.
  void CalculateCurrentDay();
  /// Pays the day's entry when a day or more has passed since the last claim.
  void ClaimReward();

  static void Register(engine::TypeBuilder<DailyRewardManager>& t);

 private:
  using TimePoint = std::chrono::system_clock::time_point;
  bool DayHasPassed() const;
  /// The day's entry, or nothing (logged) for a day the list does not have.
  const std::string* Entry(int day) const;
  std::string LastClaimTimeText() const;
  double SecondsSinceLastClaim() const;

  /// Nothing stands for the earliest representable date: no claim yet.
  std::optional<TimePoint> lastClaimTime;
  /// At the last day check; nothing when no claim was ever made (longer than any span).
  std::optional<std::chrono::system_clock::duration> timeSinceLastClaim;
};

}  // namespace torvane::game
