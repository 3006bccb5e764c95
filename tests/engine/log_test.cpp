// Where log lines go: all of them to the file, the faults to the terminal.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
// string, so a missing log shows up later as text not found.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LogOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torvane-log-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why it gets a writable string; each test then
    // has a folder of its own.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::string why;
    ASSERT_TRUE(Log::SetFile(dir_ / "torvane.log", why)) << why;
  }
  void TearDown() override {
    std::string why;
    // The log's settings are static and outlast a test, so the file and the verbosity are put back
    // before the folder is removed.
    Log::SetFile({}, why);
    Log::SetVerbose(false);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  /// What the lines written by `write` put on stderr.
  template <class F>
  std::string Terminal(F write) {
    const fs::path captured = dir_ / "stderr.txt";
    // Flushed first, so that text buffered earlier does not land in the capture. Descriptor 2
    // itself is swapped, which catches output whether or not it goes through stdio, and the second
    // flush must come before the old descriptor returns.
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    write();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return ReadText(captured);
  }

  fs::path dir_;
};

void WriteTheMix() {
  Log::Info("Preferences: stored 3 held change(s)");
  Log::Warning("Analytics event user_start_level: level number 40 is outside 1..16");
  Log::Error("LoadingHome: no level has been selected; nothing loaded");
  Log::Errorf("Cond {}<{}", 0.01, 30);
  Log::Warning("You are going in the wrong direction along the X-axis!");
}

TEST_F(LogOutputTest, TheFileHoldsEveryLineAtItsLevelAndTheTerminalOnlyTheFaults) {
  const std::string terminal = Terminal(WriteTheMix);
  const std::string file = ReadText(dir_ / "torvane.log");
  struct Line {
    const char* text;
    const char* level;
    bool onTerminal;
  };
  // The level alone does not decide what reaches the terminal: "Cond 0.01<30" is an error and the
  // X-axis line a warning, yet both are expected in the file only.
  const Line lines[] = {
      {"Preferences: stored 3 held change(s)", "[info]", false},
      {"level number 40 is outside 1..16", "[warning]", true},
      {"LoadingHome: no level has been selected", "[error]", true},
      {"Cond 0.01<30", "[error]", false},
      {"You are going in the wrong direction along the X-axis!", "[warning]", false},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    const std::size_t at = file.find(l.text);
    ASSERT_NE(at, std::string::npos) << file;
    // The level is looked for only between the preceding newline and the text, so a neighbouring
    // line's level cannot satisfy the check. The first line has no newline before it and starts at
    // 0.
    const std::size_t lineStart = file.rfind('\n', at) == std::string::npos ? 0 : file.rfind('\n', at);
    EXPECT_NE(file.substr(lineStart, at - lineStart).find(l.level), std::string::npos) << file.substr(lineStart, at - lineStart);
    EXPECT_EQ(terminal.find(l.text) != std::string::npos, l.onTerminal) << terminal;
  }

  // Both texts above were read before this second run. Verbose must bring all five lines to the
  // terminal, the info line included.
  Log::SetVerbose(true);
  const std::string verbose = Terminal(WriteTheMix);
  for (const Line& l : lines) EXPECT_NE(verbose.find(l.text), std::string::npos) << l.text;
}

TEST_F(LogOutputTest, TheFileRotatesAtItsSizeAndKeepsTwoOlderOnes) {
  const std::string filler(1000, 'x');
  // Four times the size limit in filler alone, enough to push out more files than may be kept: the
  // current one, .1 and .2 stay, and .3 must never appear.
  const std::size_t lines = 4 * Log::kFileBytes / filler.size();
  for (std::size_t i = 0; i < lines; ++i) Log::Info(filler);
  Log::Info("the last line");
  EXPECT_LE(fs::file_size(dir_ / "torvane.log"), Log::kFileBytes);
  EXPECT_NE(ReadText(dir_ / "torvane.log").find("the last line"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "torvane.1.log"));
  EXPECT_TRUE(fs::exists(dir_ / "torvane.2.log"));
  EXPECT_FALSE(fs::exists(dir_ / "torvane.3.log"));
}

TEST_F(LogOutputTest, AFileThatCannotBeOpenedIsRefusedWithTheCause) {
  std::string why;
  // A folder already has the name, so it cannot be opened as a file for writing.
  fs::create_directories(dir_ / "a-folder.log");
  EXPECT_FALSE(Log::SetFile(dir_ / "a-folder.log", why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace torvane::engine
