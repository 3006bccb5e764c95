// The command line refuses what it cannot honour, with the option and the reason on one line and a
// non-zero status, before any window opens or any data folder is made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_game.h"

namespace {

namespace fs = std::filesystem;

using RunResult = torvane::test_support::GameRun;
using torvane::test_support::RunGame;

class CommandLineRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torvane-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(CommandLineRefusalTest, WhatCannotBeHonouredIsRefusedNamingOptionAndReason) {
  const std::string file = (dir_ / "file").string();
  std::ofstream(file) << "x";
  const std::string scn = (dir_ / "ok.scn").string();
  std::ofstream(scn) << "expect prefs A absent\n";
  const std::string missing = (dir_ / "missing.scn").string();
  struct Case {
    std::string args;
    std::string message;  // a whole line of the output
  };
  const Case cases[] = {
      // Screenshot times that never come, and targets that cannot be written.
      {"--screenshot-after nan out.png", "--screenshot-after: nan is not a finite number; give seconds from 0 to 86400"},
      {"--screenshot-after inf out.png", "--screenshot-after: inf is not a finite number; give seconds from 0 to 86400"},
      {"--screenshot-after -1 out.png", "--screenshot-after: -1 is out of range; give seconds from 0 to 86400"},
      {"--screenshot-after 0x10 out.png",
       "--screenshot-after: \"0x10\" is not a decimal number; give seconds from 0 to 86400"},
      {"--screenshot-after 1 " + dir_.string(), "--screenshot-after: " + dir_.string() + " is a folder"},
      {"--screenshot-after 1 " + file + "/shot.png",
       "--screenshot-after: " + file + "/shot.png cannot be made: " + file + " is not a folder"},
      // Stored values the store keeps in 32 bits.
      {"--pref CoinBalance=99999999999",
       "--pref: CoinBalance=99999999999: 99999999999 is out of range; give a whole number from -2147483648 to 2147483647"},
      {"--pref CoinBalance=-2147483649",
       "--pref: CoinBalance=-2147483649: -2147483649 is out of range; give a whole number from -2147483648 to 2147483647"},
      {"--pref CoinBalance=0x10",
       "--pref: CoinBalance=0x10: \"0x10\" is not a whole decimal number; give a whole number from -2147483648 to "
       "2147483647"},
      {"--pref CoinBalance", "--pref: wants KEY=NUMBER, not 'CoinBalance'"},
      // Clicks at no time or off the window.
      {"--click nan,10,10", "--click: nan,10,10: nan is not a finite number; give seconds from 0 to 86400"},
      {"--click 1,1280,10", "--click: 1,1280,10: 1280 is out of range; give an X on the window, 0 to 1279"},
      {"--click 1,10,-1", "--click: 1,10,-1: -1 is out of range; give a Y on the window, 0 to 719"},
      {"--window-size 640 --click 1,10,400", "--click: 1,10,400: 400 is out of range; give a Y on the window, 0 to 359"},
      {"--click 1,10", "--click: wants SECONDS,X,Y, not '1,10'"},
      // Numbers in decimal only.
      {"--seconds 0x10", "--seconds: \"0x10\" is not a decimal number; give seconds from 0 to 31536000"},
      {"--frame-time 0x1p-4", "--frame-time: \"0x1p-4\" is not a decimal number; give seconds above 0 and at most 1"},
      {"--window-size 0x400", "--window-size: \"0x400\" is not a whole decimal number; give screen units from 320 to 7680"},
      // Scenario files: missing is missing, wherever it stands in the list.
      {"--scenario " + missing, "--scenario: no such scenario file: " + missing},
      {"--scenario " + scn + " " + scn + " " + missing, "--scenario: no such scenario file: " + missing},
      {"--scenario " + dir_.string(), "--scenario: " + dir_.string() + " is a folder, not a scenario file"},
  };
  const fs::path data = dir_ / "never-created";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = RunGame("--headless --seconds 0.05 --data-dir " + data.string() + " " + c.args);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(("\n" + r.output).find("\n" + c.message + "\n"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(data));
  }
  // What is in range still starts.
  const auto r = RunGame("--headless --seconds 0.05 --data-dir " + data.string() +
                         " --pref CoinBalance=-2147483648 --click 0.5,1279,719 --screenshot-after 1e1 " +
                         (dir_ / "new" / "shot.png").string());
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
