// The daily calendar's rules and time texts, as tables.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "game/rewards/daily_reward_card.h"
#include "game/rewards/daily_reward_rules.h"

namespace torvane::game::daily {
namespace {

using namespace std::chrono;

// 2026-06-15 12:00:00 UTC, the scenario runs' date.
const TimePoint kNoon = TimePoint(seconds{1781524800});

// One row of the rules table: the stored values and settings that go in, then the two days
// expected back.
struct ClaimCase {
  // Becomes the test's name, so it must be unique and contain only letters and digits.
  const char* name;
  std::optional<double> hoursSinceClaim;  // nothing: no claim stored; negative: the clock was set back
  int lastReward;
  int entries;
  // Whether two or more missed days send the player back to day 1.
  bool reset;
  // The claimable day from before the calculation; it comes back unchanged when two or more days
  // have passed and reset is off.
  int previous;
  int claimable;
  // 0 means that no card counts as claimed, as at the start of a new cycle.
  int lastClaimed;
};

class ClaimableDay : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(ClaimableDay, FollowsTheStoredKeys) {
  const ClaimCase& c = GetParam();
  std::optional<TimePoint> last;
  // A negative value puts the claim after kNoon: -25 stores a time 25 hours in the future.
  if (c.hoursSinceClaim) last = kNoon - duration_cast<system_clock::duration>(duration<double, std::ratio<3600>>(*c.hoursSinceClaim));
  const ClaimState s = ComputeClaimable(last, c.lastReward, c.entries, c.reset, kNoon, c.previous);
  EXPECT_EQ(s.claimableDay, c.claimable);
  EXPECT_EQ(s.lastClaimedDay, c.lastClaimed);
}

// Whole days since the claim decide the result, whichever way the clock moved. Zero days (23.99 h,
// -1 h) offer nothing. One day (24 h, 30 h, -25 h) offers the next day, so 3 gives 4, while 7 of 7
// wraps to 1 with nothing marked claimed. Two or more give day 1 with reset, and otherwise keep
// the previous day. A stored 12 in a list of 7 is reported as 7 on the same day.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClaimableDay,
    ::testing::Values(
        ClaimCase{"NoClaimYet", std::nullopt, 0, 7, true, 0, 1, 0},
        ClaimCase{"NoClaimYetWithAStaleDay", std::nullopt, 4, 7, true, 0, 1, 0},
        ClaimCase{"SameDay", 0.5, 3, 7, true, 0, 0, 3},
        ClaimCase{"JustUnderADay", 23.99, 3, 7, true, 0, 0, 3},
        ClaimCase{"ExactlyADay", 24, 3, 7, true, 0, 4, 3},
        ClaimCase{"OneDay", 30, 3, 7, true, 0, 4, 3},
        ClaimCase{"OneDayAfterTheLastDay", 30, 7, 7, true, 0, 1, 0},
        ClaimCase{"OneDayAfterTheLastDayWithoutReset", 30, 7, 7, false, 0, 1, 0},
        ClaimCase{"TwoDaysWithReset", 50, 3, 7, true, 0, 1, 0},
        ClaimCase{"TwoDaysWithoutResetLeavesTheDay", 50, 3, 7, false, 0, 0, 3},
        ClaimCase{"TwoDaysWithoutResetKeepsAnEarlierDay", 50, 3, 7, false, 4, 4, 3},
        ClaimCase{"ManyDaysWithReset", 24 * 40, 5, 7, true, 0, 1, 0},
        ClaimCase{"ClockSetBackADay", -25, 2, 7, true, 0, 3, 2},
        ClaimCase{"ClockSetBackTwoDays", -49, 2, 7, true, 0, 1, 0},
        ClaimCase{"ClockSetBackAnHour", -1, 2, 7, true, 0, 0, 2},
        // A stored day the list does not have is the end of the cycle, never an entry index.
        ClaimCase{"StoredDayBeyondTheList", 30, 12, 7, true, 0, 1, 0},
        ClaimCase{"NegativeStoredDay", 30, -3, 7, true, 0, 1, 0},
        ClaimCase{"StoredDayBeyondTheListSameDay", 2, 12, 7, true, 0, 0, 7}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DailyCountdown, ReadsHoursMinutesAndSecondsLeft) {
  struct Case {
    system_clock::duration left;
    const char* text;
  };
  // Fractions of a second are dropped, so 9.9 s reads 09. Hours are a running total and do not
  // wrap at a day, which gives 24:00:00 and 30:01:00.
  const Case cases[] = {
      {hours{24}, "Come back in 24:00:00 for your next reward"},
      {hours{23} + minutes{59} + seconds{59}, "Come back in 23:59:59 for your next reward"},
      {hours{5} + minutes{3} + seconds{9} + milliseconds{900}, "Come back in 05:03:09 for your next reward"},
      {seconds{1}, "Come back in 00:00:01 for your next reward"},
      {hours{30} + minutes{1}, "Come back in 30:01:00 for your next reward"},
  };
  for (const auto& c : cases) EXPECT_EQ(CountdownText(c.left), c.text);
}

TEST(RoundTripTime, WritesSevenFractionalDigitsAndTheOffsetAndReadsThemBack) {
  // The seventh digit stands for 100 ns, so the nanosecond part is a multiple of 100. Anything
  // finer would be lost in the text and the comparison after reading back would fail.
  const TimePoint t = kNoon + milliseconds{123} + microseconds{456} + nanoseconds{700};
  EXPECT_EQ(FormatRoundTrip(t), "2026-06-15T12:00:00.1234567+00:00");
  EXPECT_EQ(FormatRoundTrip(kNoon), "2026-06-15T12:00:00.0000000+00:00");
  EXPECT_EQ(ParseRoundTrip(FormatRoundTrip(t)), t);
  // The offset is subtracted to reach UTC: 14:00 at +02:00 and 07:30 at -04:30 are both 12:00. A
  // text without any offset, as in the last check, is taken as UTC.
  EXPECT_EQ(ParseRoundTrip("2026-06-15T14:00:00.0000000+02:00"), kNoon);
  EXPECT_EQ(ParseRoundTrip("2026-06-15T07:30:00-04:30"), kNoon);
  EXPECT_EQ(ParseRoundTrip("2026-06-15T12:00:00Z"), kNoon);
  EXPECT_EQ(ParseRoundTrip("2026-06-15T12:00:00.5"), kNoon + milliseconds{500});
}

TEST(TimeSourceAnswers, AreReadWithTheirFormat) {
  struct Case {
    const char* text;
    const char* format;
    TimePoint want;
  };
  // A single letter names a fixed layout, while longer formats spell out the pattern, with quoted
  // or backslashed characters matched literally. Blanks around an answer are ignored, "13:00
  // +01:00" comes back as noon UTC, and "07.25" read with ss.ff is 7 s and 250 ms.
  const Case cases[] = {
      {"2026-06-15T12:00:00.0000000+00:00", "O", kNoon},
      {"  2026-06-15T12:00:00Z\n", "O", kNoon},
      {"Mon, 15 Jun 2026 12:00:00 GMT", "R", kNoon},
      {"2026-06-15T12:00:00", "s", kNoon},
      {"2026-06-15 12:00:00Z", "u", kNoon},
      {"15/06/2026 12:00", "dd/MM/yyyy HH:mm", kNoon},
      {"06/15/2026 12:00:00", "MM/dd/yyyy HH:mm:ss", kNoon},
      {"2026-06-15 13:00 +01:00", "yyyy-MM-dd HH:mm zzz", kNoon},
      {"time=2026.06.15-12h00m07.25", "'time='yyyy.MM.dd-HH\\hmm\\mss.ff", kNoon + seconds{7} + milliseconds{250}},
      {"2024-02-29T00:00:00Z", "O", TimePoint(sys_days{2024y / 2 / 29})},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text, c.format), c.want) << c.text << " as " << c.format;
}

TEST(TimeSourceAnswers, MalformedOrHostileAnswersReadAsNoTime) {
  const std::string huge(100000, '9');
  struct Case {
    // A std::string and not a character pointer, because the last row contains a zero byte. Its
    // explicit length of 21 covers 19 characters of time, the zero byte and the Z, so reading must
    // not stop at the zero.
    std::string text;
    const char* format;
  };
  // Each row must give no time instead of a guess or a clamped value. Some have the wrong layout,
  // some a field out of range, and some are well-formed but outside the accepted years. Text after
  // a complete time also spoils it, even behind 200 blanks, and the long digit runs must not
  // overflow a number.
  const Case cases[] = {
      {"", "O"},
      {"<html><body>503 Service Unavailable</body></html>", "O"},
      {"{\"datetime\": \"2026-06-15T12:00:00Z\"}", "O"},
      {"2026-02-30T12:00:00Z", "O"},           // no such date
      {"2025-02-29T12:00:00Z", "O"},           // not a leap year
      {"2026-13-01T12:00:00Z", "O"},
      {"2026-06-15T24:00:00Z", "O"},
      {"2026-06-15T12:60:00Z", "O"},
      {"2026-06-15T12:00:61Z", "O"},
      {"2026-06-15T12:00:00+15:00", "O"},      // no such offset
      {"2026-06-15T12:00:00.12345678Z", "O"},  // eight fractional digits
      {"1970-01-01T00:00:00Z", "O"},           // outside the years a claim can have
      {"9999-12-31T23:59:59Z", "O"},
      {"-2026-06-15T12:00:00Z", "O"},
      {"2026-06-15T12:00:00Z trailing", "O"},
      {"2026-06-15T12:00:00Z" + std::string(200, ' ') + "x", "O"},
      {huge, "O"},
      {huge, "yyyy"},
      {"99999999999999999999-06-15", "yyyy-MM-dd"},
      {"Xyz, 15 Jun 2026 12:00:00 GMT", "R"},
      {"Mon, 15 Jux 2026 12:00:00 GMT", "R"},
      {"2026-06-15", "yyyy-MM-dd 'unterminated"},
      {"2026-06-15", ""},
      {std::string("2026-06-15T12:00:00\0Z", 21), "O"},
  };
  // Only the first 60 characters go into a failure message, since one text is 100,000 characters
  // long.
  for (const auto& c : cases) EXPECT_EQ(ParseTime(c.text, c.format), std::nullopt) << c.text.substr(0, 60);
}

TEST(DayCards, ShowTheAmountAndUnit) {
  // The last argument drops the unit from a positive amount. With zero or a negative amount there
  // is no number to show, so the unit stands alone whatever that argument says.
  EXPECT_EQ(DailyRewardCard::RewardLine(500, "Coins", false), "500 Coins");
  EXPECT_EQ(DailyRewardCard::RewardLine(500, "Coins", true), "500");
  EXPECT_EQ(DailyRewardCard::RewardLine(0, "Mystery box", false), "Mystery box");
  EXPECT_EQ(DailyRewardCard::RewardLine(-5, "Mystery box", true), "Mystery box");
}

}  // namespace
}  // namespace torvane::game::daily
