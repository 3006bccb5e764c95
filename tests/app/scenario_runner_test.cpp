/*
 * Runs the built game on short scenario scripts and judges it from outside, by its exit status and
 * printed text. RunScenario writes a script to a temporary file, runs the binary on it through the
 * shell and returns what came back; LastLine then picks out the closing count. The tests expect
 * status 0 when every check passed, and 1 when a check failed, a line could not run or nothing was
 * checked. Each call starts a new process in a fresh folder, so cases do not depend on each
 * other's order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct RunResult {
  // The exit code, or -1 when the shell could not be started or did not exit normally.
  int status;
  std::string output;
};

// Runs the real executable on a scenario text, as CI and developers do.
RunResult RunScenario(const std::string& text) {
  const auto dir = std::filesystem::temp_directory_path() / ("torvane-scn-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "case.scn";
  std::ofstream(file) << text;
  // Errors are merged into standard output because popen reads only that one stream.
  const std::string cmd = std::string(TORVANE_BINARY) + " --scenario " + file.string() + " 2>&1";
  RunResult r{-1, {}};
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    // The loop above has read to the end of the output by now, so the child cannot be stuck on a
    // full pipe. pclose returns a wait status, from which an exit code may be taken only after
    // WIFEXITED holds.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::filesystem::remove_all(dir);
  return r;
}

// Trailing newlines go first, or the last line would be empty: "a\n3 passed\n" gives "3 passed".
// Text without a newline comes back whole, and empty text stays empty.
std::string LastLine(const std::string& out) {
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  const auto nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

TEST(ScenarioRunnerTest, PassingFileClosesWithCountsAndExitsZero) {
  // Only the expect lines count, so seven lines, one of them a comment, close with 3 passed. The
  // name reaches the script as "Ana \"Speedy\"", which also tests the script's own escapes.
  const auto r = RunScenario(
      "# preferences round trip\n"
      "prefs set CoinBalance 400\n"
      "prefs set-string Name \"Ana \\\"Speedy\\\"\"\n"
      "expect prefs CoinBalance 400\n"
      "expect prefs Name \"Ana \\\"Speedy\\\"\"\n"
      "prefs delete CoinBalance\n"
      "expect prefs CoinBalance absent   # trailing comment\n");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(LastLine(r.output), "3 passed, 0 failed");
}

TEST(ScenarioRunnerTest, FailuresNameFileAndLineAndSetExitStatus) {
  struct Case {
    const char* script;
    const char* lineText;  // what the failure line must contain
    const char* closing;
  };
  // In the pairs that close with 1 passed, 1 failed, the second line still runs after the first is
  // refused. After a refused "prefs set A", the passing "absent" check also shows that nothing was
  // stored.
  const Case cases[] = {
      {"prefs set A 1\nexpect prefs A 2\n", ":2: expected A = 2, got 1", "0 passed, 1 failed"},
      {"expect prefs A 1\n", ":1: expected A = 1, got absent", "0 passed, 1 failed"},
      {"prefs set-string A \"x\"\nexpect prefs A 1\n", ":2: expected A = 1, got \"x\"", "0 passed, 1 failed"},
      // A line that cannot run is a failure in the closing line too.
      {"fly away\nexpect prefs A absent\n", ":1: unknown command fly", "1 passed, 1 failed"},
      {"expect nothing\n", ":1: unknown command expect nothing", "0 passed, 1 failed"},
      {"prefs set A x\nexpect prefs A absent\n", ":1: prefs set needs a 32-bit integer", "1 passed, 1 failed"},
      {"call NoSuchClass.Go\nexpect prefs A absent\n", ":1: unknown class NoSuchClass", "1 passed, 1 failed"},
      {"prefs set A \"open\nexpect prefs A absent\n", ":1: unterminated string", "1 passed, 1 failed"},
      {"prefs set A 1\nexpect field GamePlayController.x == 2\n", "OP one of = < <= > >=", "0 passed, 1 failed"},
      // Nothing checked is nothing proved.
      {"", ": no expectation", "0 passed, 1 failed"},
      {"prefs set A 1\n", ": no expectation", "0 passed, 1 failed"},
      {"load NoSuchScene\nexpect prefs A absent\n", ":1: scene NoSuchScene cannot be loaded: ", "1 passed, 1 failed"},
      // A float field holds what a float can: 1e300 would be stored as inf.
      {"boot\nset Loading.waitTime 1e300\nexpect field Loading.waitTime < 1000\n",
       ":2: cannot set Loading.waitTime: number out of range for a 32-bit float: 1e+300", "1 passed, 1 failed"},
  };
  for (const auto& c : cases) {
    const auto r = RunScenario(c.script);
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.output.find(c.lineText), std::string::npos) << c.script << "\n" << r.output;
    // Comparing the whole line catches a wrong count, and also any output printed after the count.
    EXPECT_EQ(LastLine(r.output), c.closing) << c.script;
  }
}

TEST(ScenarioRunnerTest, GoesOnAfterAFailure) {
  const auto r = RunScenario("expect prefs A 1\nprefs set A 1\nexpect prefs A 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(LastLine(r.output), "1 passed, 1 failed");
}

TEST(ScenarioRunnerTest, BootKeepsPreferencesAndWaitsRunOnScaledAndRealTime) {
  // An installation that has launched before: the launch scene clears a store without the marker.
  const auto r = RunScenario(
      "prefs set freshinstall 1\n"
      "prefs set Kept 7\n"
      "boot\n"
      "expect scene Launch\n"
      "expect prefs Kept 7\n"
      "wait 0.5\n"
      "expect timescale 1\n"
      "boot\n"
      "expect prefs Kept 7\n");
  EXPECT_EQ(r.status, 0) << r.output;
  // The four are the scene, Kept after the first boot, the time scale, and Kept again after the
  // second boot.
  EXPECT_EQ(LastLine(r.output), "4 passed, 0 failed");
}

}  // namespace
