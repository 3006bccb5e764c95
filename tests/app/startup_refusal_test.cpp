// The desktop game refuses to start, with one clear line and exit status 2, when it could not keep
// the player's progress; and it refuses command-line numbers no one means.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn_quiet.h"
#include "tests/support/run_game.h"

namespace {

namespace fs = std::filesystem;

using RunResult = torvane::test_support::GameRun;
using torvane::test_support::RunGame;

class StartupRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and the real name is known
    // only after the call. Each test gets a new folder.
    std::string pattern = (fs::temp_directory_path() / "torvane-start-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Gives the owner full rights again so that remove_all can work inside the folder. Tests that
    // never made "ro" get an error here, which goes into ec and is ignored.
    fs::permissions(dir_ / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(StartupRefusalTest, AStoreThatCannotBeWrittenStopsTheGameNamingPathAndCause) {
  struct Case {
    const char* what;
    // Goes into the command line unquoted, so the empty case must be written as '' to reach the
    // game as an empty argument.
    std::string dataDir;
    std::string message;  // on its own line
  };
  const fs::path file = dir_ / "file";
  std::ofstream(file) << "x";
  // A folder that bears the database's file name, so the path exists but cannot be opened as a
  // database.
  fs::create_directories(dir_ / "folder" / "prefs.sqlite3");
  fs::create_directories(dir_ / "link");
  // The link's target does not exist. A game that followed the link could create its database
  // there, outside the data directory.
  fs::create_symlink(dir_ / "elsewhere.sqlite3", dir_ / "link" / "prefs.sqlite3");
  fs::create_directories(dir_ / "newer");
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "newer" / "prefs.sqlite3").c_str(), &h), SQLITE_OK);
    // Builds a readable database whose only trouble is its version: user_version 9 is the number
    // the message repeats as schema 9.
    ASSERT_EQ(sqlite3_exec(h,
                           "PRAGMA application_id = 1414682192; PRAGMA user_version = 9;"
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, more);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the game runs, so that this test's own connection plays no part in the result.
    sqlite3_close(h);
  }
  const Case cases[] = {
      {"empty --data-dir", "''", "Torvane cannot start: --data-dir is empty; give the folder progress is kept in"},
      {"a file as the data directory", file.string(), "Torvane cannot start: " + file.string() + ": it is a file, not a folder"},
      {"a folder in place of the database", (dir_ / "folder").string(),
       "Torvane cannot start: " + (dir_ / "folder" / "prefs.sqlite3").string() + ": it is a folder, not a database file"},
      {"a link in place of the database", (dir_ / "link").string(),
       "Torvane cannot start: " + (dir_ / "link" / "prefs.sqlite3").string() + ": it is a symbolic link, not a database file"},
      {"a newer schema", (dir_ / "newer").string(),
       "Torvane cannot start: " + (dir_ / "newer" / "prefs.sqlite3").string() +
           ": written by a newer version of the game (schema 9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The short run time means that a game which wrongly starts ends by itself, and the status
    // check then fails.
    const auto r = RunGame("--headless --seconds 0.05 --data-dir " + c.dataDir);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.message + "\n"), std::string::npos) << r.output;
  }
}

TEST_F(StartupRefusalTest, AReadOnlyDataDirectoryStopsTheGame) {
  const fs::path ro = dir_ / "ro";
  fs::create_directories(ro);
  // Without write permission the folder can be listed and entered, but no file can be created in
  // it.
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  // Permission bits do not stop root, so the game would start normally and the test would prove
  // nothing.
  if (::access(ro.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes read-only folders (root)";
  const auto r = RunGame("--headless --seconds 0.05 --data-dir " + ro.string());
  EXPECT_EQ(r.status, 2) << r.output;
  // The lock file is the path that gets refused, so the message names it and not the database.
  EXPECT_NE(r.output.find("Torvane cannot start: " + (ro / "torvane.lock").string() + ": Permission denied\n"),
            std::string::npos)
      << r.output;
}

TEST_F(StartupRefusalTest, ASecondGameOnOneDataDirectoryRefusesToStart) {
  const fs::path data = dir_ / "data";
  // Long enough for the first game to outlive the steps below; the test kills it at the end
  // instead of waiting it out.
  const std::string seconds = "30";
  const pid_t first = torvane::test_support::SpawnQuiet(
      {TORVANE_BINARY, "--headless", "--seconds", seconds, "--data-dir", data.string()});
  ASSERT_GT(first, 0);

  // Wait until the first game holds the directory.
  bool held = false;
  // Up to 600 tries 50 ms apart, about 30 seconds, and it stops at the first sign of the lock.
  for (int i = 0; i < 600 && !held; ++i) {
    // There is no O_CREAT, so the open fails until the game itself has made the file.
    const int fd = ::open((data / "torvane.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      // A non-blocking lock that fails means another process holds it. If it succeeds, the test
      // has the lock for a moment, and the close that follows gives it back; keeping it would shut
      // the first game out.
      held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
      ::close(fd);
    }
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(held) << "the first game never took the data directory";

  const auto second = RunGame("--headless --seconds 0.05 --data-dir " + data.string());
  EXPECT_EQ(second.status, 2) << second.output;
  EXPECT_NE(second.output.find("Torvane is already running with " + data.string() + "\n"), std::string::npos)
      << second.output;

  // Deleting the lock file under the running game lets no one in, and the game notices.
  ASSERT_TRUE(fs::remove(data / "torvane.lock"));
  // A flock belongs to the open file and not to its name, so a new file made at the same path
  // starts out unlocked. A start that relied on locking that new file alone would succeed here.
  const auto third = RunGame("--headless --seconds 0.05 --data-dir " + data.string());
  EXPECT_EQ(third.status, 2) << third.output;
  bool relocked = false;
  // Up to 100 tries 100 ms apart, about 10 seconds, for the running game to notice the loss.
  for (int i = 0; i < 100 && !relocked; ++i) {
    // Opened again on each round, so that every search covers the whole log as it stands then.
    std::ifstream log(data / "torvane.log");
    const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    // Both are needed: the file's presence does not tell who made it, and the log line alone does
    // not show that a lock file is back.
    relocked = fs::exists(data / "torvane.lock") && text.find("torvane.lock was removed or replaced") != std::string::npos;
    if (!relocked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(relocked) << "the running game locks a new torvane.lock and logs it";

  ::kill(first, SIGKILL);
  int status = 0;
  // Waiting for the child makes sure it has ended and its descriptors are closed. Without this the
  // next start could meet a lock that is still held.
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  // The system drops a killed game's hold: the next start works.
  const auto after = RunGame("--headless --seconds 0.05 --data-dir " + data.string());
  // The killed game had no chance to clean up, so this also shows that a leftover lock file does
  // not block a start; only a held lock does.
  EXPECT_EQ(after.status, 0) << after.output;
}

TEST(CommandLineTest, NonFiniteAndAbsurdTimesAreRefusedReadably) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The two options differ at zero: a frame time must be above 0, while a run of 0 seconds is
  // within range. Text that is not a number is quoted in the message, but nan and inf are read as
  // numbers and refused as not finite.
  const Case cases[] = {
      {"--frame-time nan", "--frame-time: nan is not a finite number; give seconds above 0 and at most 1"},
      {"--frame-time inf", "--frame-time: inf is not a finite number; give seconds above 0 and at most 1"},
      {"--frame-time 1e300", "--frame-time: 1e300 is out of range; give seconds above 0 and at most 1"},
      {"--frame-time 0", "--frame-time: 0 is out of range; give seconds above 0 and at most 1"},
      {"--frame-time fast", "--frame-time: \"fast\" is not a number"},
      {"--seconds nan", "--seconds: nan is not a finite number; give seconds from 0 to 31536000"},
      {"--seconds -1", "--seconds: -1 is out of range; give seconds from 0 to 31536000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = RunGame(std::string("--headless --data-dir /nonexistent/never-created ") + c.args);
    // Any failing status will do here; the message is what tells the cases apart.
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(std::string(c.message) + "\n"), std::string::npos) << r.output;
    // A refused number must leave no data directory behind.
    EXPECT_FALSE(fs::exists("/nonexistent/never-created"));
  }
}

}  // namespace
