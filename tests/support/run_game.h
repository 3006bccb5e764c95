#pragma once
// Running the built game as a child process and reading what it says.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace torvane::test_support {

/// How a run of the game ended: its exit status (-1 when it did not exit) and everything it printed.
struct GameRun {
  int status = -1;
  std::string output;
};

/// Runs the built game with `args` (shell words), stdout and stderr together.
inline GameRun RunGame(const std::string& args) {
  const std::string cmd = std::string(TORVANE_BINARY) + " " + args + " 2>&1";
  GameRun r;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

}  // namespace torvane::test_support
