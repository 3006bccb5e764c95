#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/run_value.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/rewards/daily_reward_rules.h"

namespace torvane::game {

class DailyRewardCard;

/// The menu's daily-reward calendar: the rules of which day is due, one card per day, the
/// window with its claim button and countdown, and the claim that pays the day's coins through
/// the menu controller. Its progress lives in "LastReward" and "LastRewardTime" (with
/// "_{instanceNumber}" after them for a calendar other than 0); the rest is recomputed each
/// menu visit.
///
/// The current time comes from the device clock or, with `networkTime`, from the first time
/// source that answers with a readable time (each asked up to `attempts` times). Without a
/// time nothing is due for the visit.
class DailyRewardCalendar : public engine::Component {
 public:
  /// The live calendar of the menu; the menu's reward 8 pays it again.
  static inline engine::ClassInstance<DailyRewardCalendar> instance;

  static constexpr const char* kReadyText = "You can claim your reward!";
  static constexpr const char* kDoubleClaimError = "Error! The player is trying to claim the same reward twice.";

  // --- settings ------------------------------------------------------------------------------
  /// The reward list: day n pays rewardAmounts[n - 1] rewardUnits[n - 1] with rewardIcons[n - 1].
  /// The amounts decide the number of days; a missing unit or icon reads empty.
  std::vector<int> rewardAmounts;
  std::vector<std::string> rewardUnits;
  std::vector<std::string> rewardIcons;
  /// A gap of two days or more restarts the calendar at day 1.
  bool resetOnMissedDay = true;
  /// Take the time from the time sources instead of the device clock.
  bool networkTime = true;
  /// The time sources, tried in order: a name for the log, an address answering with the time
  /// as plain text, and the format of that text (see daily::ParseTime).
  std::vector<std::string> timeSourceNames;
  std::vector<std::string> timeSourceAddresses;
  std::vector<std::string> timeSourceFormats;
  /// Requests per time source before the next one is tried.
  int attempts = 3;
  /// Distinguishes several calendars in the stored key names.
  int instanceNumber = 0;

  // --- window --------------------------------------------------------------------------------
  /// The hidden card copied once per day, into cardContainer.
  engine::Ref<engine::GameObject> dayCardTemplate;
  engine::Ref<engine::GameObject> cardContainer;
  /// Card n sits this far (interface pixels) from card n - 1, starting at the template's place.
  engine::Vec2 cardSpacing{0, 0};
  engine::Ref<engine::ScrollRect> cardScroll;
  engine::Ref<engine::Button> claimButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> countdownText;
  /// Shown by a claim with what was won.
  engine::Ref<engine::GameObject> rewardPanel;
  engine::Ref<engine::Text> rewardText;
  engine::Ref<engine::Button> closeRewardButton;

  // --- state ---------------------------------------------------------------------------------
  int lastClaimedDay = 0;
  int claimableDay = 0;
  /// The countdown has ended (or a day is due).
  bool readyToClaim = false;
  /// Coins of the last claim in this menu visit.
  int lastClaimAmount = 0;
  /// No time source answered in this visit.
  bool initialisationError = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  /// The claim button: pays the due day, or refuses with a log error when none is due.
  void Claim();
  /// Pays the coins of this visit's claim once more (0 without one).
  void PayAgain();
  /// The reward panel's close button.
  void CloseReward();
  /// Recomputes the due day and redraws the cards, buttons and countdown.
  void Refresh();

  /// The calendar's current time, when it has one.
  std::optional<daily::TimePoint> CurrentTime() const { return hasTime_ ? std::optional(now_) : std::nullopt; }
  const std::vector<engine::Ref<DailyRewardCard>>& Cards() const { return cards_; }
  std::string LastRewardKey() const;
  std::string LastRewardTimeKey() const;

  static void Register(engine::TypeBuilder<DailyRewardCalendar>& t);

 private:
  /// Takes the time again: at once from the device, or through the time sources.
  void TakeTime();
  engine::Routine AskTimeSources(std::uint64_t generation);
  void OnTimeKnown();
  void BuildCards();
  void CheckCountdown();
  void ScrollToDueCard();
  /// The stored last-claim time; nothing when none is stored or it cannot be read.
  std::optional<daily::TimePoint> StoredClaimTime();
  /// Reads the stored claim time into claimTime_: when the calendar refreshes and after a claim,
  /// not in every frame of the countdown.
  void ReadClaimTime();
  std::string CurrentTimeText() const;
  static void SetShown(const engine::Ref<engine::Button>& button, bool shown);

  daily::TimePoint now_{};
  bool hasTime_ = false;
  /// Bumped by every new time request, so an older request's answer is dropped.
  std::uint64_t timeRequest_ = 0;
  bool reportedBadTime_ = false;
  std::optional<daily::TimePoint> claimTime_;
  std::vector<engine::Ref<DailyRewardCard>> cards_;
};

}  // namespace torvane::game
