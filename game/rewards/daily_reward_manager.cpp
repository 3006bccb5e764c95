/*
 * Moves a stored day counter through the reward cycle and pays the current day's entry. Start
 * loads the last claim time and runs CalculateCurrentDay, which measures the elapsed time, updates
 * the stored day and fills the widgets. ClaimReward relies on the day and elapsed time left by
 * that check, then stores a new claim time and runs the check again. Register exposes both
 * operations and adds two computed fields that cannot be set.
 */
#include "game/rewards/daily_reward_manager.h"

#include "engine/reflect/type_builder.h"

#include <charconv>

#include <fmt/chrono.h>

#include "engine/core/device_clock.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/rewards/daily_reward_rules.h"
#include "game/rewards/reward_screen.h"

namespace torvane::game {

using engine::Log;
using engine::PlayerPrefs;

namespace {
constexpr auto kOneDay = std::chrono::hours{24};

// Flooring to whole seconds keeps %S from printing a fraction, which kTimeFormat has no place for
// and Start could not read back.
std::string FormatStored(std::chrono::system_clock::time_point t) {
  return fmt::format("{:%m/%d/%Y %H:%M:%S}", std::chrono::floor<std::chrono::seconds>(t));
}
}  // namespace

void DailyRewardManager::Start() {
  const std::string stored = PlayerPrefs::GetString(keys::kLastClaimTime);
  if (!stored.empty()) {
    lastClaimTime = daily::ParseTime(stored, kTimeFormat);
    if (!lastClaimTime)
      Log::Errorf("DailyRewardManager: the stored {} \"{}\" is not a time; treated as no claim yet",
                  keys::kLastClaimTime, stored);
  }
  CalculateCurrentDay();
}

// Works from the span taken at the last day check, not from the clock, so the answer changes only
// when CalculateCurrentDay runs again. A clock set back gives a negative span, which counts as not
// passed.
bool DailyRewardManager::DayHasPassed() const { return !timeSinceLastClaim || *timeSinceLastClaim >= kOneDay; }

const std::string* DailyRewardManager::Entry(int day) const {
  if (day >= 1 && day <= static_cast<int>(rewards.size())) return &rewards[static_cast<std::size_t>(day - 1)];
  Log::Errorf("DailyRewardManager: day {} has no reward entry", day);
  return nullptr;
}

void DailyRewardManager::CalculateCurrentDay() {
  const int day = PlayerPrefs::GetInt(keys::kCurrentDay, keys::kCurrentDayDefault);
  currentDay = day;
  if (lastClaimTime) timeSinceLastClaim = engine::DeviceClock::Now() - *lastClaimTime;
  else timeSinceLastClaim.reset();
  if (DayHasPassed()) {
    // Wraps at the end of the cycle: day 4 gives 4 % 5 + 1 = 5, and day 5 gives 5 % 5 + 1 = 1.
    currentDay = day % kDays + 1;
    PlayerPrefs::SetInt(keys::kCurrentDay, currentDay);
  } else if (day == 1) {
    currentDay = 2;
    PlayerPrefs::SetInt(keys::kCurrentDay, currentDay);
  }
  if (dayText) dayText->text = "Day " + std::to_string(currentDay);
  const std::string* entry = Entry(currentDay);
  if (rewardText) rewardText->text = "Reward: " + (entry ? *entry : std::string());
  if (claimButton) claimButton->interactable = DayHasPassed();
}

void DailyRewardManager::ClaimReward() {
  if (!DayHasPassed() || currentDay > kDays) return;
  const std::string* entry = Entry(currentDay);
  if (!entry) return;
  int coins = 0;
  const auto [end, ec] = std::from_chars(entry->data(), entry->data() + entry->size(), coins);
  // Checking end as well as ec demands that the whole entry is a number: "500 Coins" would
  // otherwise parse as 500.
  if (ec != std::errc() || end != entry->data() + entry->size()) {
    Log::Errorf("DailyRewardManager: the reward \"{}\" of day {} is not a number of coins", *entry, currentDay);
    return;
  }
  if (RewardScreen* screen = RewardScreen::Current()) screen->AddCoins(coins);
  else Log::Error("DailyRewardManager: no menu controller to pay the reward");
  if (rewardText) rewardText->text = "Reward claimed:\n" + *entry;
  if (claimButton) claimButton->interactable = false;
  // Must be set before the check below, which then measures a span near zero, so DayHasPassed
  // turns false and a second click pays nothing.
  lastClaimTime = engine::DeviceClock::Now();
  PlayerPrefs::SetString(keys::kLastClaimTime, FormatStored(*lastClaimTime));
  CalculateCurrentDay();
}

std::string DailyRewardManager::LastClaimTimeText() const { return lastClaimTime ? FormatStored(*lastClaimTime) : ""; }

double DailyRewardManager::SecondsSinceLastClaim() const {
  return timeSinceLastClaim ? std::chrono::duration<double>(*timeSinceLastClaim).count() : -1.0;
}

void DailyRewardManager::Register(engine::TypeBuilder<DailyRewardManager>& t) {
  using M = DailyRewardManager;
  t.Field("dayText", &M::dayText)
      .Field("rewardText", &M::rewardText)
      .Field("claimButton", &M::claimButton)
      .Field("currentDay", &M::currentDay)
      .Field("rewards", &M::rewards)
      .Op("CalculateCurrentDay", &M::CalculateCurrentDay)
      .Op("ClaimReward", &M::ClaimReward);
  // Read-only views for scenarios: the time text ("" before any claim) and the seconds
  // since it (-1 before any claim).
  const auto readOnly = [&t](std::string name, engine::FieldKind kind, std::function<engine::Value(const M&)> get) {
    engine::FieldInfo f;
    f.name = std::move(name);
    f.type = engine::FieldType(kind);
    f.get = [get](const engine::Component& c) { return get(static_cast<const M&>(c)); };
    // The setter keeps its own copy of the name, taken before f is moved into the list, and
    // refuses each write with a message.
    f.set = [n = f.name](engine::Component&, const engine::Value&, std::string& error) {
      error = n + " is kept by the component";
      return false;
    };
    t.info().fields.push_back(std::move(f));
  };
  readOnly("lastClaimTime", engine::FieldKind::String, [](const M& m) { return engine::Value(m.LastClaimTimeText()); });
  readOnly("timeSinceLastClaim", engine::FieldKind::Float,
           [](const M& m) { return engine::Value(m.SecondsSinceLastClaim()); });
}

}  // namespace torvane::game
