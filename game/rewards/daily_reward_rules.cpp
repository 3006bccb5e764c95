/*
 * Converts times to and from text and works out which calendar day can be claimed. ParseTime trims
 * the text and hands it to ParseRoundTrip or, with one-letter formats expanded to a pattern, to
 * ParseCustom. Both parsers read through a Cursor into Parts, and Assemble checks those fields and
 * shifts them to UTC. ComputeClaimable decides from the whole days elapsed since the last claim,
 * and the countdown functions print a remaining duration. Nothing here keeps state between calls.
 */
#include "game/rewards/daily_reward_rules.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include <iterator>

#include <fmt/format.h>

namespace torvane::game::daily {
namespace {

using namespace std::chrono;

// One tick of the round-trip form is 100 ns.
using Ticks = duration<long long, std::ratio<1, 10'000'000>>;

constexpr std::size_t kLongestAnswer = 128;
constexpr int kFirstYear = 2000;
constexpr int kLastYear = 2999;
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

/// The fields a format fills in.
struct Parts {
  // The -1 defaults mark date fields that the text never supplied, which Assemble rejects. Missing
  // time fields stand for midnight.
  int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
  long long ticks = 0;       // fraction of the second in 100 ns
  int offsetMinutes = 0;     // local time minus UTC
};

/// Reads text left to right; every read fails rather than running past the end.
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  bool Literal(char c) {
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  bool Peek(char c) const { return i_ < s_.size() && s_[i_] == c; }
  /// Between min and max decimal digits.
  bool Digits(int min, int max, long long& out, int* count = nullptr) {
    out = 0;
    int n = 0;
    // Stops at max and leaves further digits for the next read. Digits taken before a failed read
    // are not given back, so callers give up on failure instead of retrying.
    while (n < max && i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      out = out * 10 + (s_[i_] - '0');
      ++i_, ++n;
    }
    if (count) *count = n;
    return n >= min;
  }
  bool Number(int width, int& out) { return NumberRange(width, width, out); }
  bool NumberRange(int min, int max, int& out) {
    long long v = 0;
    if (!Digits(min, max, v)) return false;
    out = static_cast<int>(v);
    return true;
  }
  /// One of the three-letter names, any case; its index.
  template <std::size_t N>
  bool Name(const std::array<const char*, N>& names, int& index) {
    // i_ never passes the end, so this unsigned subtraction cannot wrap.
    if (s_.size() - i_ < 3) return false;
    for (std::size_t k = 0; k < N; ++k) {
      bool same = true;
      for (int c = 0; c < 3; ++c)
        same = same && std::tolower(static_cast<unsigned char>(s_[i_ + c])) ==
                           std::tolower(static_cast<unsigned char>(names[k][c]));
      if (same) {
        index = static_cast<int>(k);
        i_ += 3;
        return true;
      }
    }
    return false;
  }
  /// "+hh:mm" or "-hh:mm" (also without the colon).
  bool Offset(int& minutes) {
    // The sign has to be noted before one of the Literal calls consumes it.
    const bool minus = Peek('-');
    if (!Literal('+') && !Literal('-')) return false;
    int h = 0, m = 0;
    if (!Number(2, h)) return false;
    Literal(':');
    if (!Number(2, m) || h > 14 || m > 59) return false;
    // "-05:30" gives (5 * 60 + 30) * -1 = -330.
    minutes = (h * 60 + m) * (minus ? -1 : 1);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

std::optional<TimePoint> Assemble(const Parts& p) {
  if (p.year < kFirstYear || p.year > kLastYear || p.hour > 23 || p.minute > 59 || p.second > 59) return std::nullopt;
  if (p.month < 1 || p.day < 1) return std::nullopt;
  const year_month_day date{year{p.year}, month{static_cast<unsigned>(p.month)}, day{static_cast<unsigned>(p.day)}};
  // Catches what the simple range checks let through, such as month 13 or 30 February.
  if (!date.ok()) return std::nullopt;
  // The offset is local time minus UTC, so it is subtracted: 12:00 at +02:00 becomes 10:00 UTC.
  const auto utc = sys_days{date} + hours{p.hour} + minutes{p.minute} + seconds{p.second} + Ticks{p.ticks} -
                   minutes{p.offsetMinutes};
  // The shift to UTC can cross a year boundary, so the range is checked again: 2000-01-01 00:30 at
  // +01:00 falls in 1999 and is refused.
  const year_month_day utcDate{floor<days>(utc)};
  if (static_cast<int>(utcDate.year()) < kFirstYear || static_cast<int>(utcDate.year()) > kLastYear) return std::nullopt;
  return time_point_cast<system_clock::duration>(utc);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

/// Fraction digits as ticks, whatever their count (up to 7).
long long FractionTicks(long long digits, int count) {
  // Scales by the missing places: ".25" arrives as 25 with count 2 and becomes 2500000 ticks, a
  // quarter of a second.
  for (int k = count; k < 7; ++k) digits *= 10;
  return digits;
}

// Takes the format one run of equal characters at a time, since the run length selects the form:
// "MM" wants two digits, "M" one or two, "MMM" a name. An unsupported length of a field letter
// fails the whole parse.
std::optional<TimePoint> ParseCustom(std::string_view text, std::string_view format) {
  Cursor in(text);
  Parts p;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    std::size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    bool ok = true;
    switch (c) {
      case 'y':
        ok = run == 4 && in.Number(4, p.year);
        break;
      case 'M':
        if (run == 3) {
          ok = in.Name(kMonths, p.month);
          // Name yields an index from 0, while months count from 1.
          ++p.month;
        } else ok = run == 2 ? in.Number(2, p.month) : run == 1 && in.NumberRange(1, 2, p.month);
        break;
      case 'd':
        if (run == 3) {
          int weekday = 0;
          // The weekday must be a known name but is not compared with the date.
          ok = in.Name(kWeekdays, weekday);
        } else ok = run == 2 ? in.Number(2, p.day) : run == 1 && in.NumberRange(1, 2, p.day);
        break;
      case 'H':
        ok = run == 2 ? in.Number(2, p.hour) : run == 1 && in.NumberRange(1, 2, p.hour);
        break;
      case 'm':
        ok = run == 2 && in.Number(2, p.minute);
        break;
      case 's':
        ok = run == 2 && in.Number(2, p.second);
        break;
      case 'f': {
        long long digits = 0;
        ok = run <= 7 && in.Digits(static_cast<int>(run), static_cast<int>(run), digits);
        p.ticks = FractionTicks(digits, static_cast<int>(run));
        break;
      }
      case 'z':
        ok = run == 3 && in.Offset(p.offsetMinutes);
        break;
      case 'K':
        // The end of the text is accepted too, leaving the offset at 0, so a time without a zone
        // reads as UTC.
        ok = run == 1 && (in.Literal('Z') || in.done() || in.Offset(p.offsetMinutes));
        break;
      case '\'':
      case '"': {
        const std::size_t end = format.find(c, i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        for (std::size_t k = i + 1; k < end && ok; ++k) ok = in.Literal(format[k]);
        // Skips the quoted part with both quotes: 'GMT' advances by 5. The run counted above
        // covers only equal neighbours and does not apply here.
        run = end - i + 1;
        break;
      }
      case '\\':
        ok = i + 1 < format.size() && in.Literal(format[i + 1]);
        // The backslash and the character it escapes are consumed together, even when that
        // character is another backslash.
        run = 2;
        break;
      default:
        for (std::size_t k = 0; k < run && ok; ++k) ok = in.Literal(c);
        break;
    }
    if (!ok) return std::nullopt;
    i += run;
  }
  // Text left over after the pattern ends is a mismatch.
  if (!in.done()) return std::nullopt;
  return Assemble(p);
}

}  // namespace

std::string FormatRoundTrip(TimePoint t) {
  // Flooring instead of truncating keeps the time of day non-negative for times before 1970 as
  // well.
  const auto ticks = floor<Ticks>(t);
  const auto dayStart = floor<days>(ticks);
  const year_month_day date{dayStart};
  const hh_mm_ss<Ticks> time{ticks - dayStart};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}+00:00", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count(), time.subseconds().count());
}

std::optional<TimePoint> ParseRoundTrip(std::string_view text) {
  text = Trimmed(text);
  if (text.size() > kLongestAnswer) return std::nullopt;
  Cursor in(text);
  Parts p;
  if (!in.Number(4, p.year) || !in.Literal('-') || !in.Number(2, p.month) || !in.Literal('-') ||
      !in.Number(2, p.day) || !in.Literal('T') || !in.Number(2, p.hour) || !in.Literal(':') ||
      !in.Number(2, p.minute) || !in.Literal(':') || !in.Number(2, p.second))
    return std::nullopt;
  if (in.Literal('.')) {
    long long digits = 0;
    int count = 0;
    // A point must be followed by at least one digit. An eighth digit stays unread and fails the
    // zone check below.
    if (!in.Digits(1, 7, digits, &count)) return std::nullopt;
    p.ticks = FractionTicks(digits, count);
  }
  if (!in.done() && !in.Literal('Z') && !in.Offset(p.offsetMinutes)) return std::nullopt;
  if (!in.done()) return std::nullopt;
  return Assemble(p);
}

std::optional<TimePoint> ParseTime(std::string_view text, std::string_view format) {
  text = Trimmed(text);
  if (text.size() > kLongestAnswer || format.empty()) return std::nullopt;
  // The one-letter names must be tested before the custom case, where "s" would be taken as a
  // seconds field of unsupported length.
  if (format == "O" || format == "o") return ParseRoundTrip(text);
  if (format == "R" || format == "r") return ParseCustom(text, "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
  if (format == "s") return ParseCustom(text, "yyyy'-'MM'-'dd'T'HH':'mm':'ss");
  if (format == "u") return ParseCustom(text, "yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
  return ParseCustom(text, format);
}

long long WholeDaysBetween(TimePoint a, TimePoint b) {
  // Ordering the operands keeps the gap non-negative. The cast then drops the part day, so 47
  // hours count as 1.
  const auto gap = a > b ? a - b : b - a;
  return duration_cast<days>(gap).count();
}

ClaimState ComputeClaimable(std::optional<TimePoint> lastTime, int lastReward, int entries, bool resetOnMissedDay,
                            TimePoint now, int previous) {
  if (!lastTime) return {1, 0};
  if (lastReward < 0 || lastReward > entries) lastReward = entries;
  // Counts elapsed 24-hour spans, not calendar dates: a claim at 23:00 is still 0 days old at
  // 08:00 the next morning.
  const long long daysSince = WholeDaysBetween(now, *lastTime);
  if (daysSince == 0) return {0, lastReward};
  // With 7 entries and day 3 claimed 30 hours ago, day 4 is due. After day 7 the cycle starts over
  // at day 1.
  if (daysSince == 1) {
    if (lastReward == entries) return {1, 0};
    return {lastReward + 1, lastReward};
  }
  if (resetOnMissedDay) return {1, 0};
  return {previous, lastReward};
}

void FormatCountdown(system_clock::duration left, std::string& out) {
  const auto whole = duration_cast<seconds>(left);
  // 18189 seconds split into 18189 / 3600 = 5 hours, 303 % 60 = 3 minutes and 18189 % 60 = 9
  // seconds.
  const long long h = whole.count() / 3600, m = whole.count() / 60 % 60, s = whole.count() % 60;
  out.clear();
  fmt::format_to(std::back_inserter(out), "Come back in {:02}:{:02}:{:02} for your next reward", h, m, s);
}

std::string CountdownText(system_clock::duration left) {
  std::string text;
  FormatCountdown(left, text);
  return text;
}

}  // namespace torvane::game::daily
