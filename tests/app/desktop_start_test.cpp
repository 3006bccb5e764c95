// How the game starts and stops around its window: with no display it says so in one line and
// exits 1; Ctrl-C ends a headless run cleanly with the store saved.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn_quiet.h"

namespace {

namespace fs = std::filesystem;

class DesktopStartTest : public ::testing::Test {
 protected:
  // Clears the folder before creating it, because the name depends on the process id alone and an
  // earlier process with the same id may have left files there.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torvane_desktop_start_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DesktopStartTest, WithoutADisplayTheGameSaysSoInOneLineNamingHeadlessAndExitsOne) {
  // Unsetting the three variables hides the display even when the tests run on a desktop; both
  // streams are merged, so the one line may come on either.
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(TORVANE_BINARY) +
                          " --data-dir " + (dir_ / "data").string() + " 2>&1";
  std::string output;
  // Stays -1 if the command cannot be started or dies by a signal, which can never match the
  // expected 1.
  int status = -1;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
    const int st = ::pclose(p);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("--headless"), std::string::npos) << output;
  std::size_t lines = 0;
  // Counts newline characters, so a message that does not end its line would count as 0.
  for (char c : output) lines += c == '\n';
  EXPECT_EQ(lines, 1u) << output;
}

TEST_F(DesktopStartTest, CtrlCEndsAHeadlessRunCleanlyWithTheStoreSaved) {
  const fs::path data = dir_ / "data";
  const pid_t game = torvane::test_support::SpawnQuiet({TORVANE_BINARY, "--headless", "--data-dir", data.string()});
  ASSERT_GT(game, 0);
  // Once the store exists the game is running its frames.
  for (int i = 0; i < 600 && !fs::exists(data / "prefs.sqlite3"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop above gives up after 600 x 50 ms = 30 s; this pause leaves some time between the
  // store's creation and the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(game, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  // Dying from the signal itself fails here: the game has to catch it and exit.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite3"));
}

}  // namespace
