// Scenario files a person or a broken disk can hand the runner: each problem fails the file
// with FILE:LINE: and the reason, and nothing blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_game.h"

namespace {

namespace fs = std::filesystem;

using RunResult = torvane::test_support::GameRun;

// The quotes make the path one shell word even with spaces in it; a single quote inside the path
// would end that word early.
RunResult RunOn(const fs::path& file) { return torvane::test_support::RunGame("--scenario '" + file.string() + "'"); }

class ScenarioInputTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at once out of each other's folder. Tests within
  // one process share the name, so TearDown has to empty it between them.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torvane-scn-input-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult Run(const std::string& text) {
    const fs::path file = dir_ / "case.scn";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the game opens it. Binary mode keeps carriage returns as given, and truncation
    // drops the text of the case before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return RunOn(file);
  }
  fs::path dir_;
};

TEST_F(ScenarioInputTest, EveryNumberIsRangeCheckedWhereItIsRead) {
  struct Case {
    const char* line;
    const char* message;  // after "case.scn:2: "
  };
  // A value can be finite and still refused: 80000 seconds at 1/60 second a frame is 4,800,000
  // frames, over the limit of 1,000,000. 1e999 overflows a double, so it counts as not finite, but
  // the message quotes it as typed.
  const Case cases[] = {
      {"frames 10000000000", "frames: 10000000000 is out of range (0 to 1000000)"},
      {"frames inf", "frames: inf is not a finite number"},
      {"frames 2.5", "frames: 2.5 is not a whole number"},
      {"wait nan", "wait: nan is not a finite number"},
      {"wait inf", "wait: inf is not a finite number"},
      {"wait 1e999", "wait: 1e999 is not a finite number"},
      {"wait 80000", "wait: 80000 seconds at frame-time 0.016666666666666666 would run more than 1000000 frames"},
      {"frame-time nan", "frame-time: nan is not a finite number"},
      {"frame-time inf", "frame-time: inf is not a finite number"},
      {"frame-time 0", "frame-time: 0 is out of range (0.0001 to 1)"},
      {"clock +inf", "clock: +inf is not a finite number"},
      {"clock +nan", "clock: +nan is not a finite number"},
      {"clock +1e300", "clock: +1e300 is out of range (-876000 to 876000)"},
      {"expect active path:/EventSystem.child(1e300) true",
       "child index in child(1e300): 1e300 is out of range (0 to 2147483647)"},
      {"expect count GamePlayController.AllCars[inf] 0", "index in AllCars[inf]: inf is not a finite number"},
      {"expect count GamePlayController.AllCars[-1] 0", "index in AllCars[-1]: -1 is out of range (0 to 2147483647)"},
      {"drive player 0.5 nan", "steer: nan is not a finite number"},
      {"tap 10 inf", "tap Y: inf is not a finite number"},
      {"ads latency 1e9", "ads latency: 1e9 is out of range (0 to 3600)"},
      {"set Application.targetFrameRate nan", "bad value nan: unknown class nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = Run(std::string("boot\n") + c.line + "\n");
    EXPECT_EQ(r.status, 1) << r.output;
    // The newline in the searched text pins the end of the message, so one with extra words after
    // it does not match.
    EXPECT_NE(r.output.find("case.scn:2: " + std::string(c.message) + "\n"), std::string::npos) << r.output;
  }
}

TEST_F(ScenarioInputTest, CarriageReturnsAloneEndLines) {
  const auto r = Run("prefs set A 1\rexpect prefs A 1\r\rexpect prefs A 2\r\nexpect prefs A 1");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("case.scn:4: expected A = 2, got 1"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 passed, 1 failed"), std::string::npos) << r.output;
}

TEST_F(ScenarioInputTest, FilesThatCannotBeReadFailWithoutBlocking) {
  const fs::path fifo = dir_ / "pipe.scn";
  // Opening a FIFO to read waits for a writer, and none ever comes here, so a runner that simply
  // opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path file;
    std::string message;
  };
  const Case cases[] = {
      {fifo, fifo.string() + ":0: cannot read the scenario file: it is a FIFO"},
      // Opens, then every read fails.
      {"/proc/self/mem", "/proc/self/mem:1: read error: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // RunOn and not Run, because Run would write a regular file of its own.
    const auto r = RunOn(c.file);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message + "\n"), std::string::npos) << r.output;
  }
}

}  // namespace
