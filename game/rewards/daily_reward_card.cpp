/*
 * Fills one reward card's labels and icon, and switches its two marks to match a state. The
 * calendar calls Set once when it builds the card and SetState on each refresh; a widget that is
 * not set is skipped.
 */
#include "game/rewards/daily_reward_card.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

std::string DailyRewardCard::RewardLine(int amount, const std::string& unit, bool hideName) {
  if (amount < 1) return unit;
  if (hideName) return std::to_string(amount);
  return std::to_string(amount) + " " + unit;
}

void DailyRewardCard::Set(int dayNumber, int amount, const std::string& unit, const std::string& iconSprite) {
  day = dayNumber;
  if (dayText) dayText->text = "Day " + std::to_string(dayNumber);
  if (rewardText) rewardText->text = RewardLine(amount, unit, hideName);
  // An empty sprite name keeps the icon the card already has.
  if (icon && !iconSprite.empty()) icon->sprite = iconSprite;
}

void DailyRewardCard::SetState(State s) {
  state = s;
  // Unavailable matches neither test, so both marks go off.
  if (availableMark) availableMark->SetActive(s == State::Available);
  if (claimedMark) claimedMark->SetActive(s == State::Claimed);
}

void DailyRewardCard::Register(engine::TypeBuilder<DailyRewardCard>& t) {
  using C = DailyRewardCard;
  // The names listed for state follow the order of the State enumerators, so a change to one needs
  // the same change in the other.
  t.Field("dayText", &C::dayText)
      .Field("rewardText", &C::rewardText)
      .Field("icon", &C::icon)
      .Field("availableMark", &C::availableMark)
      .Field("claimedMark", &C::claimedMark)
      .Field("hideName", &C::hideName)
      .Field("day", &C::day)
      .Enum("state", &C::state, {"Available", "Unavailable", "Claimed"});
}

}  // namespace torvane::game
