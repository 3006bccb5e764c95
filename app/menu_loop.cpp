/*
 * Plays the same scripted session many times over and judges whether the live heap has grown.
 * RunMenuLoop builds a scripted GameHost, runs the start lines once and then the lines of Round
 * for one level after another, with RunLines passing each line to the scenario commands and
 * stopping at the first error. After each round the heap is read; the reading at the end of the
 * first pass over the levels is the baseline that the last one is held against.
 */
#include "app/menu_loop.h"

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/scenario/scenario_context.h"
#include "app/scenario/scenario_lexer.h"
#include "engine/log/log.h"
#include "platform/analytics/analytics_service.h"

// Under AddressSanitizer malloc's own statistics stay empty; its allocator counts instead.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace torvane::app {
namespace {

std::size_t LiveHeapBytes() {
  malloc_trim(0);
  // The weak declaration leaves this address null when no sanitizer is linked in, so the test
  // picks the allocator that really serves the process.
  if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
  return mallinfo2().uordblks;
}

/// Runs scenario lines as a scenario file would; the first that fails or cannot run is the error.
std::string RunLines(ScenarioContext& ctx, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string error;
    auto words = SplitScenarioLine(line, error);
    if (!words) return line + ": " + error;
    const bool isExpect = (*words)[0].text == "expect";
    // The words are indexed unchecked: a line needs at least one word, and a second one after
    // expect. "expect scene MainMenu" looks up scene and hands it MainMenu; "wait 4.2" looks up
    // wait and hands it 4.2.
    const CommandFn* fn = isExpect ? ScenarioCommands::FindExpect((*words)[1].text) : ScenarioCommands::Find((*words)[0].text);
    if (!fn) return line + ": unknown command";
    const LineResult r = (*fn)(ctx, std::span<const Word>(*words).subspan(isExpect ? 2 : 1));
    if (r.kind == LineResult::Kind::Failed || r.kind == LineResult::Kind::CannotRun) return line + ": " + r.message;
  }
  return {};
}

// An established player with every level open, as the level list's own scenario sets one up.
const std::vector<std::string> kStart = {
    "prefs set freshinstall 1", "prefs set Privacy 1",      "prefs set GameSession 2",
    "prefs set IsFirstTime 1",  "prefs set CoinBalance 100", "prefs set LevelCount 16",
    "prefs set UnlockedForest 1", "prefs set UnlockedDesert 1", "boot", "wait 8.2", "expect scene MainMenu"};

std::vector<std::string> Round(int level) {
  return {"show MainMenuController.levelselectionpanel",
          "frames 1",
          fmt::format("click LevelSelectionManager._levelButtons[{}]", level),
          "click MainMenuController.objectivePanel.child(0).child(3)",
          "wait 4.2",
          fmt::format("expect field GamePlayController.mId {}", level),
          "wait 10",
          "call GamePlayController.Home",
          "wait 4.2",
          "expect scene MainMenu"};
}

// The waits in Round add up to 18.4 (4.2 + 10 + 4.2) and its single frame adds a little. A changed
// wait there needs a new value here, or the round count no longer fits the time asked for.
constexpr double kRoundSeconds = 18.5;  // the game time one round takes
// Matches the LevelCount stored by kStart; Round is given levels 0 to 15.
constexpr int kLevels = 16;

}  // namespace

int RunMenuLoop(HostOptions options, const MenuLoopOptions& loop, std::ostream& out) {
  options.scripted = true;
  // Whatever store the caller's options carry is dropped, so the run plays on in-memory
  // preferences.
  options.dataDir.reset();
  options.store.reset();
  // mkdtemp overwrites the X's in place, so the buffer must be writable and holds the real folder
  // name afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "torvane-menu-loop-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    out << "menu loop: cannot make a temporary folder for the analytics journal\n";
    return 1;
  }
  const std::filesystem::path journalDir = pattern;
  int status = 0;
  {
    GameHost host(options);
    // The journal as a real session writes it, so that its cost is in the measurement.
    platform::AnalyticsService::Current().SetJournalPath((journalDir / "analytics.jsonl").string());
    ScenarioContext ctx{host};
    ctx.frameTime = loop.frameTime;
    // The first pass over every level warms the caches of each scene; the heap is measured from its end.
    const int rounds = std::max(kLevels + 2, static_cast<int>(loop.gameSeconds / kRoundSeconds));
    std::string error = RunLines(ctx, kStart);
    std::size_t first = 0, highest = 0, last = 0;
    int done = 0;
    for (int round = 0; round < rounds && error.empty(); ++round) {
      error = RunLines(ctx, Round(round % kLevels));
      // Cleared before the heap is read, so that lines the log holds do not count as growth.
      engine::Log::Clear();
      if (!error.empty()) break;
      last = LiveHeapBytes();
      if (round == kLevels - 1) first = last;
      highest = std::max(highest, last);
      ++done;
      out << fmt::format("menu loop: round {}: level {}, live heap {:.2f} MB\n", round + 1, round % kLevels,
                         static_cast<double>(last) / 1e6);
    }
    // Subtracted as doubles: in size_t a heap that shrank would wrap round to a huge growth.
    const double growth = static_cast<double>(last) - static_cast<double>(first);
    const bool ok = error.empty() && growth <= loop.allowedGrowthBytes;
    if (!error.empty()) out << "menu loop: round " << done + 1 << ": " << error << "\n";
    out << fmt::format(
               "menu loop: {} round(s) of menu, level and home; live heap {:.2f} MB after the first pass over the {} "
               "levels, {:.2f} MB at the end, {:.2f} MB at most ({:+.2f} MB, {:.2f} MB allowed): {}",
               done, static_cast<double>(first) / 1e6, kLevels, static_cast<double>(last) / 1e6,
               static_cast<double>(highest) / 1e6, growth / 1e6, loop.allowedGrowthBytes / 1e6,
               !error.empty() ? "FAILED" : ok ? "ok" : "GREW")
        << std::endl;
    status = ok ? 0 : 1;
  }
  // The host is gone by now, so the folder is removed after its last user. The error_code form
  // keeps a failed removal from throwing or changing the status.
  std::error_code ec;
  std::filesystem::remove_all(journalDir, ec);
  return status;
}

}  // namespace torvane::app
