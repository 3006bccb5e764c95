/*
 * Drives the analytics service through its public calls and checks the places where a call shows:
 * the event list in memory, the user properties, the journal of JSON lines on disk and the engine
 * log. Warnings are found by searching the log's text, so the wording of those messages is part of
 * what the tests hold fixed. The log and the main-thread queue are reached through static calls
 * and outlive a single service, so the fixture empties them before each test. Continuations and
 * messaging handlers write into locals of the test, and a continuation runs only once the test
 * drains the main thread.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/main_thread.h"
#include "engine/log/log.h"
#include "platform/analytics/analytics_service.h"

namespace torvane::platform {
namespace {

using engine::Log;
using engine::LogLevel;
using engine::MainThread;
using nlohmann::json;
namespace fs = std::filesystem;

// Counts lines, not occurrences: a line that holds the text twice adds one. The level must match
// exactly, so an error does not pass for a warning.
size_t LinesMentioning(LogLevel level, const std::string& text) {
  size_t n = 0;
  for (const auto& line : Log::Lines())
    if (line.level == level && line.text.find(text) != std::string::npos) ++n;
  return n;
}

// A file that cannot be opened gives an empty list, not an error, so callers check the size before
// they index. The newline that ends the last line adds no empty entry.
std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds a new fixture object for each test, so numbering, subscribers and the
// collection switch start afresh. The service is a member and exists before SetUp runs, and it
// writes to the scratch folder only after a test hands it a path there.
class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    MainThread::Clear();
    // The process id keeps test programs running side by side apart, and the test name does the
    // same for tests within one process.
    dir_ = fs::temp_directory_path() /
           ("torvane_analytics_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by a run that died may have this name. Its
    // journal would be appended to and throw off the line counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Continuations still queued hold references to locals of the test that has just ended, so
    // they must be dropped before anything drains the queue.
    MainThread::Clear();
    // With an error code passed in, a folder that cannot be deleted does not throw out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The closing quote makes the match cover the whole name: a search for "ga" does not find a
  // warning about "ga_session".
  static std::string EventWarning(const std::string& name) { return "Analytics event \"" + name + "\""; }

  fs::path dir_;
  AnalyticsService service_;
};

TEST_F(AnalyticsServiceTest, EventNamesFollowTheServiceRules) {
  struct Case {
    std::string name;
    bool warns;
  };
  // The cases sit on both sides of each limit: 40 characters pass and 41 warn. "ga" passes because
  // the reserved prefix includes the underscore, and "user_ga_click" because a prefix counts only
  // at the start. The accented name shows that letters outside ASCII warn.
  const Case cases[] = {
      {"app_open", false},
      {"user_complete_level12", false},
      {"A", false},
      {std::string(40, 'e'), false},
      {"ga", false},
      {"user_ga_click", false},
      {"", true},
      {std::string(41, 'e'), true},
      {"1st_level", true},
      {"_open", true},
      {"user-click", true},
      {"user click", true},
      {"caf\xC3\xA9", true},
      {"ga_session", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    Log::Clear();
    service_.LogEvent(c.name);
    EXPECT_EQ(LinesMentioning(LogLevel::Warning, EventWarning(c.name)) > 0, c.warns);
    ASSERT_FALSE(service_.Events().empty());
    EXPECT_EQ(service_.Events().back().name, c.name) << "a rule breaker is still recorded";
  }

  // "studio_launch" keeps all the other naming rules, so its single warning can come only from the
  // prefix just set.
  service_.SetReservedPrefixes({"ga_", "studio_"});
  Log::Clear();
  service_.LogEvent("studio_launch");
  EXPECT_EQ(LinesMentioning(LogLevel::Warning, EventWarning("studio_launch")), 1u);
}

TEST_F(AnalyticsServiceTest, ParameterNamesAndValuesFollowTheServiceRules) {
  struct Case {
    const char* label;
    std::string param;
    std::string value;
    bool warns;
  };
  // Each accented letter takes two bytes in UTF-8, so this is 100 characters in 200 bytes. That it
  // passes shows the limit of 100 counts characters.
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
  const Case cases[] = {
      {"plain", "level", "career", false},
      {"longest value", "level", std::string(100, 'v'), false},
      {"100 accented characters", "level", accented, false},
      {"longest name", std::string(40, 'p'), "x", false},
      {"value too long", "level", std::string(101, 'v'), true},
      {"name too long", std::string(41, 'p'), "x", true},
      {"name starts with a digit", "2nd", "x", true},
      {"empty name", "", "x", true},
      {"reserved prefix", "ga_level", "x", true},
      {"name with a dot", "level.id", "x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The warning is looked up by the event's name, which is the same in every case. Without this
    // clear, the line from "value too long" would still be found for the cases after it, which all
    // expect a warning, and would hide a missing one.
    Log::Clear();
    service_.LogEvent("mission_param", c.param, c.value);
    EXPECT_EQ(LinesMentioning(LogLevel::Warning, EventWarning("mission_param")) > 0, c.warns);
    const auto events = service_.Events();
    ASSERT_FALSE(events.empty());
    ASSERT_TRUE(events.back().param);
    EXPECT_EQ(events.back().param->name, c.param);
    // Values over the limit are kept whole: the one of 101 characters must come back uncut.
    EXPECT_EQ(events.back().param->value, c.value);
  }
}

TEST_F(AnalyticsServiceTest, UserPropertiesFollowTheirShorterLimits) {
  struct Case {
    std::string name;
    std::string value;
    bool warns;
  };
  // Names may have 24 characters and values 36, against 40 and 100 for event parameters; one more
  // of either warns.
  const Case cases[] = {
      {"control_scheme", "tilt", false},
      {std::string(24, 'u'), std::string(36, 'v'), false},
      {std::string(25, 'u'), "x", true},
      {"garage_car", std::string(37, 'v'), true},
      {"9lives", "x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Clear();
    service_.SetUserProperty(c.name, c.value);
    EXPECT_EQ(LinesMentioning(LogLevel::Warning, "Analytics user property \"" + c.name + "\"") > 0, c.warns);
    // Looking up a missing key with [] gives an empty string. No case has an empty value, so a
    // property that was not stored still fails here.
    EXPECT_EQ(service_.UserProperties()[c.name], c.value);
  }
}

TEST_F(AnalyticsServiceTest, JournalAppendsOneJsonLinePerEventInOrder) {
  const fs::path path = dir_ / "data" / "analytics.jsonl";
  fs::create_directories(path.parent_path());
  // This line has seq 1 too. The service does not carry on from the numbers in the file, so its
  // own first event is also expected as 1.
  const std::string earlier = R"({"name":"from_last_run","params":{},"seq":1,"time":"2020-01-01T00:00:00.000Z"})";
  // The stream is a temporary that closes at the end of this statement, so the line is on disk
  // before the service is given the path.
  std::ofstream(path) << earlier << '\n';

  service_.SetJournalPath(path.string());
  service_.LogEvent("app_open");
  service_.LogEvent("user_complete_level", "level", 12);
  service_.LogEvent("lap_time", "seconds", 61.25);
  // The newline inside the text has to be escaped, or this event would spread over two lines and
  // break the count below.
  service_.LogEvent("chat", "text", std::string("he said \"go\"\n\\ \xE2\x9C\x93"));
  // The byte FF cannot occur in valid UTF-8, and the JSON library throws on such text by default.
  // The event must still give a line that parses; what stands in for the byte is left open.
  service_.LogEvent("broken_bytes", "text", std::string("bad \xFF byte"));

  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], earlier) << "an earlier run's lines must survive";
  std::vector<json> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    ASSERT_TRUE(json::accept(lines[i]));
    rows.push_back(json::parse(lines[i]));
    EXPECT_EQ(rows.back()["seq"], i);
    EXPECT_TRUE(rows.back()["time"].is_string());
    EXPECT_TRUE(rows.back()["params"].is_object());
  }
  EXPECT_EQ(rows[0]["name"], "app_open");
  EXPECT_TRUE(rows[0]["params"].empty());
  EXPECT_EQ(rows[1]["params"]["level"], 12);
  EXPECT_EQ(rows[2]["params"]["seconds"], 61.25);
  EXPECT_EQ(rows[3]["params"]["text"], "he said \"go\"\n\\ \xE2\x9C\x93");
  EXPECT_EQ(rows[4]["name"], "broken_bytes");

  const auto events = service_.Events();
  ASSERT_EQ(events.size(), 5u);
  // In memory a parameter's value is text, while the journal keeps 12 and 61.25 as JSON numbers.
  EXPECT_EQ(events[1].param->value, "12");
  EXPECT_EQ(events[2].param->value, "61.25");
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i].seq, i + 1);
}

// A long session keeps a bounded window of events in memory and at most two journal files of the
// limit's size: the current one and the one before, every line whole and in order across both.
TEST_F(AnalyticsServiceTest, MemoryKeepsARecentWindowAndTheJournalRotatesAtItsLimit) {
  const fs::path path = dir_ / "analytics.jsonl";
  service_.SetJournalPath(path.string());
  service_.SetJournalLimit(4096);
  // With 500 events more than the window holds, the oldest one kept must have seq 501.
  const std::size_t total = AnalyticsService::kMaxKeptEvents + 500;
  for (std::size_t i = 0; i < total; ++i) service_.LogEvent("tick", "n", static_cast<int64_t>(i));

  const auto events = service_.Events();
  ASSERT_EQ(events.size(), AnalyticsService::kMaxKeptEvents);
  EXPECT_EQ(events.front().seq, total - AnalyticsService::kMaxKeptEvents + 1) << "the oldest go first";
  EXPECT_EQ(events.back().seq, total);

  const fs::path older = dir_ / "analytics.jsonl.1";
  ASSERT_TRUE(fs::exists(older));
  EXPECT_LE(fs::file_size(path), 4096u);
  EXPECT_LE(fs::file_size(older), 4096u);
  EXPECT_FALSE(fs::exists(dir_ / "analytics.jsonl.2"));
  // The older file goes first, so the joined lines run in the order the events were logged.
  std::vector<std::string> lines = ReadLines(older);
  const auto current = ReadLines(path);
  lines.insert(lines.end(), current.begin(), current.end());
  ASSERT_GT(lines.size(), 2u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(json::accept(lines[i])) << lines[i];
    // Counts back from the last line: were there 70 lines ending at seq N, the first would have to
    // be N - 69. An event lost, doubled or out of order where the files change over breaks the
    // run.
    EXPECT_EQ(json::parse(lines[i])["seq"], json::parse(lines.back())["seq"].get<std::size_t>() - (lines.size() - 1 - i));
  }
  EXPECT_EQ(json::parse(lines.back())["seq"], total);
}

TEST_F(AnalyticsServiceTest, JournalFailureIsReportedOnceAndEventsStayInMemory) {
  std::ofstream(dir_ / "plain_file") << "not a folder";
  // The first path runs through an ordinary file as if it were a folder, and the second is itself
  // a folder, so neither can be opened for writing.
  std::vector<std::string> badPaths = {(dir_ / "plain_file" / "analytics.jsonl").string(), dir_.string()};
  if (fs::exists("/dev/full")) badPaths.push_back("/dev/full");  // opens fine, every write fails

  for (const auto& bad : badPaths) {
    SCOPED_TRACE(bad);
    Log::Clear();
    // A new service for each path starts again at seq 1 and has no failure reported yet, so the
    // counts below hold for every path.
    AnalyticsService service;
    service.SetJournalPath(bad);
    for (const char* name : {"first", "second", "third"}) service.LogEvent(name);
    EXPECT_EQ(LinesMentioning(LogLevel::Error, bad), 1u);
    EXPECT_EQ(service.Events().size(), 3u);

    const fs::path good = dir_ / "recovered.jsonl";
    // The previous bad path's round left its own line here, and since the journal appends, there
    // would be two.
    fs::remove(good);
    service.SetJournalPath(good.string());
    service.LogEvent("fourth");
    const auto lines = ReadLines(good);
    ASSERT_EQ(lines.size(), 1u);
    // Only the event logged after the change of path is written. The three before it keep their
    // numbers but are not written later.
    EXPECT_EQ(json::parse(lines[0])["seq"], 4);
  }
}

TEST_F(AnalyticsServiceTest, ContinuationArrivesOnlyWhenTheMainThreadDrains) {
  std::vector<DependencyStatus> seen;
  service_.CheckAndFixDependenciesAsync([&](DependencyStatus s) { seen.push_back(s); });
  // The status changes between the two requests, and each continuation must get the one in force
  // when it was asked for: Available first, then the new one, though both run in the same drain.
  service_.SetDependencyStatus(DependencyStatus::UnavailableUpdaterequired);
  service_.CheckAndFixDependenciesAsync([&](DependencyStatus s) { seen.push_back(s); });
  service_.LogEvent("while_waiting");
  EXPECT_TRUE(seen.empty());

  MainThread::Drain();
  EXPECT_EQ(seen, (std::vector<DependencyStatus>{DependencyStatus::Available,
                                                  DependencyStatus::UnavailableUpdaterequired}));
  MainThread::Drain();
  EXPECT_EQ(seen.size(), 2u) << "a continuation ran twice";
}

TEST_F(AnalyticsServiceTest, ContinuationOutlivesTheService) {
  // Empty until the continuation runs, so one that never ran is told apart from one that brought a
  // status.
  std::optional<DependencyStatus> seen;
  {
    AnalyticsService shortLived;
    shortLived.SetDependencyStatus(DependencyStatus::UnavailableMissing);
    // The service is destroyed at the end of this block with the continuation still queued, so the
    // queued call must carry the status itself and not reach back into the service.
    shortLived.CheckAndFixDependenciesAsync([&](DependencyStatus s) { seen = s; });
  }
  MainThread::Drain();
  EXPECT_EQ(seen, DependencyStatus::UnavailableMissing);
}

TEST_F(AnalyticsServiceTest, CollectionSwitchDecidesWhatIsRecorded) {
  const fs::path path = dir_ / "analytics.jsonl";
  service_.SetJournalPath(path.string());
  service_.LogEvent("before");
  service_.SetAnalyticsCollectionEnabled(false);
  service_.LogEvent("while_off");
  service_.LogEvent("while_off_with_param", "level", 3);
  service_.SetUserProperty("control_scheme", "tilt");
  // The quote after the name keeps the line about "while_off_with_param" out of this count.
  EXPECT_EQ(LinesMentioning(LogLevel::Info, "\"while_off\" not recorded"), 1u);
  EXPECT_EQ(LinesMentioning(LogLevel::Info, "\"control_scheme\" not recorded"), 1u);

  service_.SetAnalyticsCollectionEnabled(true);
  service_.LogEvent("after");

  const auto events = service_.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "before");
  EXPECT_EQ(events[1].name, "after");
  EXPECT_EQ(events[1].seq, 2u) << "events not recorded take no number";
  EXPECT_TRUE(service_.UserProperties().empty());
  const auto lines = ReadLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(json::parse(lines[1])["name"], "after");
}

TEST_F(AnalyticsServiceTest, MessagingReachesOnlyCurrentSubscribers) {
  std::vector<std::string> tokens;
  std::vector<std::string> messages;
  auto owned = std::make_unique<std::vector<std::string>>();
  // Declared before the first handler because that handler captures it by reference. It gets its
  // real value from the second subscription, before any token is delivered.
  uint64_t second = 0;

  // The first handler tears down the second one's owner, as a scene unloading would.
  service_.SubscribeTokenReceived([&](const std::string& t) {
    tokens.push_back("first:" + t);
    // This runs in the middle of a delivery in which the second handler would be next. If the
    // service still called it, it would write through the pointer that the next line empties.
    service_.Unsubscribe(second);
    owned.reset();
  });
  second = service_.SubscribeTokenReceived([&](const std::string& t) { owned->push_back(t); });
  const uint64_t inbox = service_.SubscribeMessageReceived(
      [&](const std::string& from, const std::string& body) { messages.push_back(from + ">" + body); });

  service_.DeliverToken("tok-1");
  service_.DeliverMessage("garage", "new car");
  service_.Unsubscribe(inbox);
  service_.DeliverMessage("garage", "ignored");

  EXPECT_EQ(tokens, (std::vector<std::string>{"first:tok-1"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"garage>new car"}));
}

}  // namespace
}  // namespace torvane::platform
