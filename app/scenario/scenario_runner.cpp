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
    totals.allRan = false;
    return;
  }
  engine::Log::Clear();
  GameHost host(options);
  ScenarioContext ctx{host};
  int lineNo = 0;
  for (const std::string& line : text.lines) {
    ++lineNo;
    std::string error;
    auto words = SplitScenarioLine(line, error);
    const std::string where = file.string() + ":" + std::to_string(lineNo) + ": ";
    if (!words) {
      out << where << error << "\n";
      totals.allRan = false;
      continue;
    }
    if (words->empty()) continue;
    const bool isExpect = (*words)[0].text == "expect" && !(*words)[0].quoted;
    const CommandFn* fn = nullptr;
    std::span<const Word> args;
    if (isExpect) {
      if (words->size() < 2) {
        out << where << "expect needs a kind of check\n";
        ++totals.failed;
        totals.allRan = false;
        continue;
      }
      fn = ScenarioCommands::FindExpect((*words)[1].text);
      args = std::span<const Word>(*words).subspan(2);
    } else {
      fn = ScenarioCommands::Find((*words)[0].text);
      args = std::span<const Word>(*words).subspan(1);
    }
    if (!fn) {
      out << where << "unknown command " << (isExpect ? "expect " + (*words)[1].text : (*words)[0].text) << "\n";
      if (isExpect) ++totals.failed;
      totals.allRan = false;
      continue;
    }
    LineResult r;
    try {
      r = (*fn)(ctx, args);
    } catch (const std::exception& e) {
      r = LineResult::Error(std::string("internal error: ") + e.what());
    }
    switch (r.kind) {
      case LineResult::Kind::Ran: break;
      case LineResult::Kind::Passed: ++totals.passed; break;
      case LineResult::Kind::Failed:
        ++totals.failed;
        out << where << r.message << "\n";
        break;
      case LineResult::Kind::CannotRun:
        if (isExpect) ++totals.failed;
        totals.allRan = false;
        out << where << r.message << "\n";
        break;
    }
  }
}

int RunScenarios(const std::vector<std::filesystem::path>& files, const HostOptions& options, std::ostream& out) {
  ScenarioTotals totals;
  for (const auto& f : files) RunScenarioFile(f, options, out, totals);
  out << totals.passed << " passed, " << totals.failed << " failed" << std::endl;
  return totals.failed == 0 && totals.allRan ? 0 : 1;
}

}  // namespace torvane::app
