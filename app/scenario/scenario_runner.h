#pragma once
#include <filesystem>
#include <iosfwd>
#include <vector>

#include "app/game_host.h"

namespace torvane::app {

/// Totals over the scenario files of one run.
struct ScenarioTotals {
  int passed = 0;
  int failed = 0;
  bool allRan = true;
};

/// Runs one scenario file on a fresh host (a run of its own); failures go to `out` as FILE:LINE:
/// lines. Failed expectations, lines that cannot run and a file without any expectation all
/// count as failed.
void RunScenarioFile(const std::filesystem::path& file, const HostOptions& options, std::ostream& out,
                     ScenarioTotals& totals);

/// Runs the files, prints the closing line "N passed, M failed" and returns the exit status.
int RunScenarios(const std::vector<std::filesystem::path>& files, const HostOptions& options, std::ostream& out);

}  // namespace torvane::app
