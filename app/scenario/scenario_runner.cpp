/*
 * Runs scenario files line by line and adds the outcomes to totals shared by the whole run.
 * RunScenarios calls RunScenarioFile for each path and turns the totals into the exit status.
 * Within a file, each line is split into words, matched to a registered command and run on that
 * file's context, so what one line changes is there for the next. A line that fails or cannot run
 * is reported and the file goes on.
 */
#include "app/scenario/scenario_runner.h"

#include <fstream>
#include <ostream>

#include "app/scenario/scenario_context.h"
#include "engine/log/log.h"

namespace torvane::app {

void RunScenarioFile(const std::filesystem::path& file, const HostOptions& options, std::ostream& out,
                     ScenarioTotals& totals) {
  const ScenarioText text = ReadScenarioFile(file);
  if (!text.error.empty()) {
    out << file.string() << ":" << text.errorLine << ": " << text.error << "\n";
    ++totals.failed;
    totals.allRan = false;
    return;
  }
  // Every file is its own run: a fresh host makes a fresh run context (store, values, services).
  GameHost host(options);
  ScenarioContext ctx{host};
  int lineNo = 0;
  int expectations = 0;
  // A line that cannot run counts as failed, so the closing line and the exit status agree.
  auto cannotRun = [&](const std::string& where, const std::string& why) {
    out << where << why << "\n";
    ++totals.failed;
    totals.allRan = false;
  };
  for (const std::string& line : text.lines) {
    ++lineNo;
    std::string error;
    auto words = SplitScenarioLine(line, error);
    const std::string where = file.string() + ":" + std::to_string(lineNo) + ": ";
    if (!words) {
      cannotRun(where, error);
      continue;
    }
    if (words->empty()) continue;
    const bool isExpect = (*words)[0].text == "expect" && !(*words)[0].quoted;
    // Counted before the line is checked, so a malformed expect is reported once and does not also
    // bring the "no expectation" failure.
    if (isExpect) ++expectations;
    const CommandFn* fn = nullptr;
    // The span points into words, which lives only for this pass of the loop, so a command must
    // copy any argument it wants to keep.
    std::span<const Word> args;
    if (isExpect) {
      if (words->size() < 2) {
        cannotRun(where, "expect needs a kind of check");
        continue;
      }
      fn = ScenarioCommands::FindExpect((*words)[1].text);
      args = std::span<const Word>(*words).subspan(2);
    } else {
      fn = ScenarioCommands::Find((*words)[0].text);
      args = std::span<const Word>(*words).subspan(1);
    }
    if (!fn) {
      cannotRun(where, "unknown command " + (isExpect ? "expect " + (*words)[1].text : (*words)[0].text));
      continue;
    }
    LineResult r;
    // An exception derived from std::exception costs only this line; the later lines still run on
    // the same context.
    try {
      r = (*fn)(ctx, args);
    } catch (const std::exception& e) {
      r = LineResult::Error(std::string("internal error: ") + e.what());
    }
    switch (r.kind) {
      // A plain action counts neither as passed nor as failed; only expectations add to passed.
      case LineResult::Kind::Ran: break;
      case LineResult::Kind::Passed: ++totals.passed; break;
      case LineResult::Kind::Failed:
        ++totals.failed;
        out << where << r.message << "\n";
        break;
      case LineResult::Kind::CannotRun: cannotRun(where, r.message); break;
    }
  }
  if (expectations == 0) {
    out << file.string() << ": no expectation: a scenario must check something\n";
    ++totals.failed;
    totals.allRan = false;
  }
}

int RunScenarios(const std::vector<std::filesystem::path>& files, const HostOptions& options, std::ostream& out) {
  ScenarioTotals totals;
  for (const auto& f : files) {
    // The totals keep growing over the files, so this copy gives the file's own share: 3 passed
    // before and 5 after prints 2.
    const ScenarioTotals before = totals;
    RunScenarioFile(f, options, out, totals);
    if (files.size() > 1)
      out << f.string() << ": " << totals.passed - before.passed << " passed, " << totals.failed - before.failed
          << " failed\n";
  }
  out << totals.passed << " passed, " << totals.failed << " failed" << std::endl;
  return totals.failed == 0 && totals.allRan ? 0 : 1;
}

}  // namespace torvane::app
