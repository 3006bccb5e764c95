/*
 * Keeps a running clock and derives from it and the stored last claim which day can be claimed.
 * TakeTime fills the clock at once from the device or later through AskTimeSources; OnTimeKnown
 * then redraws and starts the countdown, which Update carries on each frame. Refresh is the
 * central step: it rereads the stored claim, recomputes the due day and sets cards and buttons to
 * match. Claim pays, writes the stored values and ends in Refresh, so the window follows what was
 * stored.
 */
#include "game/rewards/daily_reward_calendar.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/core/device_clock.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "game/foundation/prefs_keys.h"
#include "game/rewards/daily_reward_card.h"
#include "game/rewards/reward_screen.h"
#include "platform/http/http_client.h"

namespace torvane::game {

using engine::Log;
using engine::PlayerPrefs;
using namespace std::chrono;

namespace {
// The countdown runs this long from the last claim.
constexpr auto kDay = hours{24};

// Lets the parallel lists be shorter than the one that drives the loop: an index past the end
// gives the fallback instead of reading out of range.
template <class T>
T EntryOr(const std::vector<T>& list, std::size_t index, T fallback = {}) {
  return index < list.size() ? list[index] : fallback;
}
}  // namespace

std::string DailyRewardCalendar::LastRewardKey() const { return keys::CalendarKey(keys::kLastReward, instanceNumber); }
std::string DailyRewardCalendar::LastRewardTimeKey() const {
  return keys::CalendarKey(keys::kLastRewardTime, instanceNumber);
}

void DailyRewardCalendar::Awake() { instance = this; }

void DailyRewardCalendar::OnDestroy() {
  // Another calendar may have put itself here in its own Awake; only the current holder clears the
  // reference.
  if (instance.get() == this) instance = nullptr;
}

// The cards are built before the first Refresh, which sets their states. With the device clock the
// time is known within this call; with time sources, AskTimeSources calls OnTimeKnown itself once
// it has an answer.
void DailyRewardCalendar::Start() {
  TakeTime();
  // A new player is not offered the calendar: without cards no day is ever shown as due.
  if (PlayerPrefs::GetInt(keys::kGameSession) != 1) BuildCards();
  SetShown(closeButton, false);
  // The listeners hold this reference instead of a bare this pointer and test it on each click, so
  // a click that finds it empty does nothing.
  const engine::Ref<DailyRewardCalendar> self(this);
  if (claimButton)
    claimButton->AddListener([self] {
      if (self) self->Claim();
    });
  if (closeRewardButton)
    closeRewardButton->AddListener([self] {
      if (self) self->CloseReward();
    });
  Refresh();
  if (hasTime_) OnTimeKnown();
}

void DailyRewardCalendar::Update() {
  if (!hasTime_) return;
  // Unscaled time keeps the clock running at its normal rate when the game's time is slowed or
  // stopped.
  now_ += duration_cast<system_clock::duration>(duration<double>(engine::Time::unscaledDeltaTime()));
  CheckCountdown();
}

// On resume the time is taken afresh, as frame times are not relied on to cover the time away.
// With time sources, Refresh first shows nothing as due until an answer arrives.
void DailyRewardCalendar::OnApplicationPause(bool paused) {
  if (paused) return;
  TakeTime();
  Refresh();
  if (hasTime_) OnTimeKnown();
}

void DailyRewardCalendar::TakeTime() {
  // Bumped on the device path too, so a request still waiting from earlier cannot overwrite the
  // new time.
  ++timeRequest_;
  if (!networkTime) {
    now_ = engine::DeviceClock::Now();
    hasTime_ = true;
    return;
  }
  hasTime_ = false;
  StartCoroutine(AskTimeSources(timeRequest_));
}

// Asks one source at a time and awaits each answer before the next try. With 2 sources and
// attempts at 3, up to 6 requests are made; the first readable time ends the routine.
engine::Routine DailyRewardCalendar::AskTimeSources(std::uint64_t generation) {
  // Zero or negative attempts still give each source one try.
  const int tries = std::max(1, attempts);
  for (std::size_t source = 0; source < timeSourceAddresses.size(); ++source) {
    const std::string name = EntryOr(timeSourceNames, source, timeSourceAddresses[source]);
    const std::string address = timeSourceAddresses[source];
    // A source without a listed format is read as "O"; one without a name is logged by its
    // address.
    const std::string format = EntryOr(timeSourceFormats, source, std::string("O"));
    for (int attempt = 1; attempt <= tries; ++attempt) {
      // The answer may arrive after this calendar is gone; it only touches this record.
      struct Answer {
        bool done = false;
        platform::HttpResult result;
      };
      auto answer = std::make_shared<Answer>();
      platform::HttpClient::Current().Get(address, [answer](const platform::HttpResult& r) {
        answer->result = r;
        answer->done = true;
      });
      engine::WaitUntil answered{[answer] { return answer->done; }};
      co_await std::move(answered);
      // Time has passed during the wait: if TakeTime has run since, this request is stale and must
      // leave now_ and the flags alone.
      if (generation != timeRequest_) co_return;

      const platform::HttpResult& r = answer->result;
      std::optional<daily::TimePoint> parsed;
      std::string why;
      if (r.outcome != platform::HttpResult::Outcome::Success) why = std::string(platform::ToString(r.outcome)) + " " + r.error;
      else if (!(parsed = daily::ParseTime(r.body, format))) why = "the answer is not a time in the format \"" + format + "\"";
      if (parsed) {
        // The sources answer to the minute at best; the device adds its seconds.
        const auto deviceNow = engine::DeviceClock::Now();
        // For example, a device clock at 10:15:42 gives 42 s, so an answer of 10:15 becomes
        // 10:15:42. Only the seconds come from the device; its hour and date are not used.
        const auto secondOfMinute = duration_cast<seconds>(deviceNow - floor<minutes>(deviceNow));
        now_ = *parsed + secondOfMinute;
        hasTime_ = true;
        initialisationError = false;
        Log::Infof("DailyRewardCalendar: time from {}", name);
        Refresh();
        OnTimeKnown();
        co_return;
      }
      Log::Warningf("DailyRewardCalendar: time source {} (attempt {} of {}) failed: {}", name, attempt, tries, why);
    }
  }
  // Reached when every try has failed, or at once when the address list is empty. hasTime_ stays
  // false, so Update does not advance the clock.
  initialisationError = true;
  Log::Error("DailyRewardCalendar: initialisation error: no time source answered; no daily reward this visit");
}

// Refresh comes first because the other two steps use the claimableDay, claimTime_ and
// readyToClaim it sets.
void DailyRewardCalendar::OnTimeKnown() {
  Refresh();
  ScrollToDueCard();
  CheckCountdown();
}

// Makes one card per reward amount, in day order, so the card of day n is cards_[n - 1];
// ScrollToDueCard relies on this.
void DailyRewardCalendar::BuildCards() {
  cards_.clear();
  if (rewardAmounts.empty()) return;
  engine::GameObject* card = dayCardTemplate.get();
  if (!card || !card->GetComponent<DailyRewardCard>()) {
    Log::Errorf("DailyRewardCalendar on {}: the day card template is not set or has no DailyRewardCard",
                gameObject()->Path());
    return;
  }
  // Without a container the cards go beside the template, under the same parent.
  engine::Transform* parent = cardContainer ? &cardContainer->transform() : card->transform().parent();
  for (std::size_t i = 0; i < rewardAmounts.size(); ++i) {
    engine::GameObject* copy = engine::Instantiate(*card, parent);
    copy->SetName("Day" + std::to_string(i + 1));
    // The offset is added to the position copied from the template: with a spacing of (120, 0),
    // day 1 stays in place and day 3 sits 240 to the right.
    if (auto* rect = copy->GetComponent<engine::RectTransform>())
      rect->anchoredPosition += cardSpacing * static_cast<float>(i);
    // The template is hidden, so its copy has to be switched on.
    copy->SetActive(true);
    auto* c = copy->GetComponent<DailyRewardCard>();
    c->Set(static_cast<int>(i + 1), rewardAmounts[i], EntryOr(rewardUnits, i), EntryOr(rewardIcons, i));
    cards_.push_back(c);
  }
}

std::optional<daily::TimePoint> DailyRewardCalendar::StoredClaimTime() {
  const std::string key = LastRewardTimeKey();
  if (!PlayerPrefs::HasKey(key)) return std::nullopt;
  const std::string text = PlayerPrefs::GetString(key);
  auto parsed = daily::ParseRoundTrip(text);
  // Refresh comes here repeatedly, so the flag limits the error to one log line until a claim
  // stores a new time.
  if (!parsed && !reportedBadTime_) {
    // Left as stored; the next claim writes a good one.
    reportedBadTime_ = true;
    Log::Errorf("DailyRewardCalendar: the stored {} \"{}\" is not a time; treated as no claim yet", key, text);
  }
  return parsed;
}

void DailyRewardCalendar::ReadClaimTime() { claimTime_ = StoredClaimTime(); }

void DailyRewardCalendar::Refresh() {
  ReadClaimTime();
  if (hasTime_) {
    const int lastReward = PlayerPrefs::GetInt(LastRewardKey());
    // The due day from the previous refresh goes in as well, which is why Claim sets it to 0
    // before refreshing.
    const auto state = daily::ComputeClaimable(claimTime_, lastReward, static_cast<int>(rewardAmounts.size()),
                                               resetOnMissedDay, now_, claimableDay);
    claimableDay = state.claimableDay;
    lastClaimedDay = state.lastClaimedDay;
  } else {
    claimableDay = 0;
  }

  bool anyAvailable = false;
  for (const auto& ref : cards_) {
    DailyRewardCard* card = ref.get();
    if (!card) continue;
    // The due day is tested first, as it would otherwise also match the later-day test. With
    // lastClaimedDay 2 and claimableDay 3, days 1 and 2 are Claimed, day 3 is Available and day 4
    // onward is Unavailable.
    DailyRewardCard::State s = DailyRewardCard::State::Claimed;
    if (card->day == claimableDay) s = DailyRewardCard::State::Available;
    else if (card->day > lastClaimedDay) s = DailyRewardCard::State::Unavailable;
    card->SetState(s);
    anyAvailable = anyAvailable || s == DailyRewardCard::State::Available;
  }

  // The window follows the cards and not claimableDay alone: without cards the claim button stays
  // hidden even if a day is due.
  if (anyAvailable) {
    SetShown(claimButton, true);
    SetShown(closeButton, false);
    ScrollToDueCard();
    if (countdownText) countdownText->text = kReadyText;
    if (RewardScreen* screen = RewardScreen::Current()) screen->ShowDailyRewardPanel();
    // Stops CheckCountdown, which would otherwise write over the ready text.
    readyToClaim = true;
  } else {
    SetShown(closeButton, true);
    SetShown(claimButton, false);
    readyToClaim = false;
  }
}

void DailyRewardCalendar::CheckCountdown() {
  if (!hasTime_ || readyToClaim) return;
  // A claim at 09:00 seen at 20:30 the same day leaves 12 h 30 min. With no stored claim nothing
  // is left to wait for, and exactly zero already counts as over.
  const auto left = claimTime_ ? *claimTime_ + kDay - now_ : system_clock::duration::zero();
  if (left > system_clock::duration::zero()) {
    // written in place: the label keeps its buffer from one second to the next
    if (countdownText) daily::FormatCountdown(left, countdownText->text);
    return;
  }
  readyToClaim = true;
  // Refresh sets readyToClaim again from the cards, so it stays true only if one is now available.
  Refresh();
  ScrollToDueCard();
}

void DailyRewardCalendar::ScrollToDueCard() {
  engine::ScrollRect* scroll = cardScroll.get();
  // Days count from 1 and 0 means none is due, so the range is checked before the day becomes an
  // index.
  if (!scroll || claimableDay < 1 || claimableDay > static_cast<int>(cards_.size())) return;
  if (DailyRewardCard* card = cards_[static_cast<std::size_t>(claimableDay - 1)].get())
    if (auto* rect = card->GetComponent<engine::RectTransform>()) scroll->ScrollTo(*rect);
}

void DailyRewardCalendar::Claim() {
  const int day = claimableDay;
  if (day >= 1 && day <= static_cast<int>(rewardAmounts.size()) && hasTime_) {
    if (rewardPanel) rewardPanel->SetActive(true);
    const std::size_t entry = static_cast<std::size_t>(day - 1);
    const int amount = rewardAmounts[entry];
    const std::string unit = EntryOr(rewardUnits, entry);
    if (RewardScreen* screen = RewardScreen::Current()) screen->AddCoins(amount);
    else Log::Error("DailyRewardCalendar: no menu controller to pay the daily reward");
    lastClaimAmount = amount;
    // An amount below 1 marks a reward named by its unit alone: 500 and "coins" read "You got 500
    // coins!", while 0 and "Car" read "You got Car!".
    if (rewardText)
      rewardText->text = amount < 1 ? "You got " + unit + "!" : "You got " + std::to_string(amount) + " " + unit + "!";
    // Day and time are stored before the Refresh below, which reads both back to work out the next
    // due day. The time is written in the round-trip form that StoredClaimTime parses.
    PlayerPrefs::SetInt(LastRewardKey(), day);
    PlayerPrefs::SetString(LastRewardTimeKey(), daily::FormatRoundTrip(now_));
    reportedBadTime_ = false;
  } else {
    Log::Error(kDoubleClaimError);
  }
  // Cleared on both paths, so the day just paid is no longer due when Refresh recomputes.
  claimableDay = 0;
  readyToClaim = false;
  Refresh();
}

void DailyRewardCalendar::PayAgain() {
  RewardScreen* screen = RewardScreen::Current();
  if (!screen) {
    Log::Error("DailyRewardCalendar: no menu controller to pay the daily reward again");
    return;
  }
  // Neither the stored day nor the stored time changes, so the countdown is unaffected.
  screen->AddCoins(lastClaimAmount);
}

void DailyRewardCalendar::CloseReward() {
  if (rewardPanel) rewardPanel->SetActive(false);
}

// Switches the button's whole object on or off; a button that is not set is skipped.
void DailyRewardCalendar::SetShown(const engine::Ref<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.get()) b->gameObject()->SetActive(shown);
}

std::string DailyRewardCalendar::CurrentTimeText() const { return hasTime_ ? daily::FormatRoundTrip(now_) : ""; }

void DailyRewardCalendar::Register(engine::TypeBuilder<DailyRewardCalendar>& t) {
  using C = DailyRewardCalendar;
  t.Field("rewardAmounts", &C::rewardAmounts)
      .Field("rewardUnits", &C::rewardUnits)
      .Field("rewardIcons", &C::rewardIcons)
      .Field("resetOnMissedDay", &C::resetOnMissedDay)
      .Field("networkTime", &C::networkTime)
      .Field("timeSourceNames", &C::timeSourceNames)
      .Field("timeSourceAddresses", &C::timeSourceAddresses)
      .Field("timeSourceFormats", &C::timeSourceFormats)
      .Field("attempts", &C::attempts)
      .Field("instanceNumber", &C::instanceNumber)
      .Field("dayCardTemplate", &C::dayCardTemplate)
      .Field("cardContainer", &C::cardContainer)
      .Field("cardSpacing", &C::cardSpacing)
      .Field("cardScroll", &C::cardScroll)
      .Field("claimButton", &C::claimButton)
      .Field("closeButton", &C::closeButton)
      .Field("countdownText", &C::countdownText)
      .Field("rewardPanel", &C::rewardPanel)
      .Field("rewardText", &C::rewardText)
      .Field("closeRewardButton", &C::closeRewardButton)
      .Field("lastClaimedDay", &C::lastClaimedDay)
      .Field("claimableDay", &C::claimableDay)
      .Field("readyToClaim", &C::readyToClaim)
      .Field("lastClaimAmount", &C::lastClaimAmount)
      .Field("initialisationError", &C::initialisationError)
      .Op("Claim", &C::Claim)
      .Op("PayAgain", &C::PayAgain)
      .Op("CloseReward", &C::CloseReward)
      .Op("Refresh", &C::Refresh)
      .ClassWideInstance("instance", &C::instance);
  // No member holds currentTime, so its field is put together by hand: reading formats the running
  // clock, or gives empty text without a time, and writing is refused with a message.
  engine::FieldInfo time;
  time.name = "currentTime";
  time.type = engine::FieldType(engine::FieldKind::String);
  time.get = [](const engine::Component& c) { return engine::Value(static_cast<const C&>(c).CurrentTimeText()); };
  time.set = [](engine::Component&, const engine::Value&, std::string& error) {
    error = "currentTime is read from the clock";
    return false;
  };
  t.info().fields.push_back(std::move(time));
}

}  // namespace torvane::game
