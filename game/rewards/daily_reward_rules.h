#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The daily calendar's rules and its time texts, apart from any scene so they can be tested
// as tables.
namespace torvane::game::daily {

using TimePoint = std::chrono::system_clock::time_point;

/// "2026-06-15T12:00:00.0000000+00:00": the round-trip ("O") form, seven fractional digits
/// and the offset. Times are kept in UTC, so the offset is +00:00.
std::string FormatRoundTrip(TimePoint t);
/// Reads the round-trip form back (0 to 7 fractional digits; an offset, "Z" or none, read as
/// UTC). Nothing for any other text.
std::optional<TimePoint> ParseRoundTrip(std::string_view text);

/// Reads a time source's answer with its time format: "O" (round trip), "R" (RFC 1123,
/// "Mon, 15 Jun 2026 12:00:00 GMT"), "s" (sortable), "u" (universal sortable), or a custom
/// pattern of yyyy MM MMM dd ddd HH mm ss f..fffffff zzz K, 'quoted' and \escaped literals and
/// other characters matched as they stand. Surrounding white space is ignored. Nothing when
/// the text does not match, names an impossible date or time, lies outside the years 2000 to
/// 2999, or is longer than any sane answer.
std::optional<TimePoint> ParseTime(std::string_view text, std::string_view format);

/// What one refresh of the calendar works out.
struct ClaimState {
  /// The day that may be claimed now; 0 when none is due.
  int claimableDay = 0;
  /// The last claimed day as the cards see it (0 after the cycle starts over).
  int lastClaimedDay = 0;
};

/// The claimable day from the stored keys. `lastTime` is the stored last-claim time (nothing
/// when none is stored); `lastReward` the stored day; `entries` the reward list's length;
/// `previous` the claimable day before this refresh, which a missed day without a reset leaves.
/// A stored day outside 0..entries counts as the end of the cycle, so it can never name an
/// entry the list does not have.
ClaimState ComputeClaimable(std::optional<TimePoint> lastTime, int lastReward, int entries, bool resetOnMissedDay,
                            TimePoint now, int previous);

/// Whole days between the two times, whichever comes first.
long long WholeDaysBetween(TimePoint a, TimePoint b);

/// "Come back in 05:03:09 for your next reward"; hours count in full (a clock set back can
/// leave more than 24).
std::string CountdownText(std::chrono::system_clock::duration left);
/// The same text written over `out`, reusing its storage.
void FormatCountdown(std::chrono::system_clock::duration left, std::string& out);

}  // namespace torvane::game::daily
