#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace torvane::game {

/// One day of the daily-reward calendar, built from the calendar's card template.
class DailyRewardCard : public engine::Component {
 public:
  enum class State { Available, Unavailable, Claimed };

  engine::Ref<engine::Text> dayText;
  engine::Ref<engine::Text> rewardText;
  engine::Ref<engine::Image> icon;
  /// Shown only in the matching state.
  engine::Ref<engine::GameObject> availableMark;
  engine::Ref<engine::GameObject> claimedMark;
  /// Shows the amount alone, without the unit.
  bool hideName = false;

  int day = 0;
  State state = State::Unavailable;

  /// Fills the card for `dayNumber` paying `amount` `unit`.
  void Set(int dayNumber, int amount, const std::string& unit, const std::string& iconSprite);
  /// Sets the state and redraws the marks.
  void SetState(State s);

  /// "500 Coins", "500" with hideName, the unit alone for an amount below 1.
  static std::string RewardLine(int amount, const std::string& unit, bool hideName);

  static void Register(engine::TypeBuilder<DailyRewardCard>& t);
};

}  // namespace torvane::game
