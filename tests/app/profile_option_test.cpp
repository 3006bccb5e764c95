/*
 * Starts the real executable as a child process with the profile option and matches what it prints
 * against the expected three-line summary. One test runs headless for a set time, the other plays
 * a scenario file. Both work in a temporary folder that the fixture makes and removes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

// Runs the real executable with these arguments; standard output only.
std::string RunTorvane(const std::string& args) {
  // The shell splits this line into arguments, so a path inside args must hold no spaces.
  const std::string cmd = std::string(TORVANE_BINARY) + " " + args + " 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Group 1 captures the steady frames and group 2 the load frames, which the tests add up.
const std::regex kTimes(R"(profile: (\d+) steady frames, frame time p50 [0-9.]+ us, p90 [0-9.]+ us, p99 [0-9.]+ us, max [0-9.]+ us\n)"
                        R"(profile: physics [0-9.]+%, game logic [0-9.]+%, rest [0-9.]+%\n)"
                        R"(profile: (\d+) load frames, [0-9.]+ ms in all, longest [0-9.]+ ms; physics [0-9.]+%, game logic [0-9.]+%, rest [0-9.]+%\n$)");

class ProfileOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    dir = std::filesystem::temp_directory_path() / ("torvane-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(ProfileOptionTest, HeadlessRunPrintsTheSummaryOfEveryFrameAtExit) {
  const std::string out = RunTorvane("--headless --seconds 0.5 --frame-time 0.05 --profile --data-dir " + (dir / "data").string());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, kTimes)) << out;
  // 0.5 s at 0.05 s a frame gives about 10 frames; 9 leaves room for one not counted as steady.
  EXPECT_GE(std::stoi(m[1]), 9) << out;
  EXPECT_EQ(RunTorvane("--headless --seconds 0.1 --frame-time 0.05 --data-dir " + (dir / "data").string()).find("profile:"),
            std::string::npos);
}

TEST_F(ProfileOptionTest, ScenarioRunPrintsItAfterTheScenarioResult) {
  const auto file = dir / "load.scn";
  std::ofstream(file) << "load SnowEnvironment\nframes 30\nexpect prefs Missing absent\n";
  const std::string out = RunTorvane("--profile --scenario " + file.string());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, kTimes)) << out;
  EXPECT_GE(std::stoi(m[2]), 1) << "the scene's load frame is counted apart: " << out;
  // The 30 scenario frames may fall in either group, so only their sum is bounded.
  EXPECT_GE(std::stoi(m[1]) + std::stoi(m[2]), 30) << out;
  EXPECT_NE(out.find("1 passed, 0 failed\nprofile: "), std::string::npos) << out;
}

}  // namespace
