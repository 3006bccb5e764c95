// The game runs from whatever assets folder it is given. The proof: a copy of the binary whose
// built-in assets path is rewritten to a folder that does not exist plays every scene from a copy
// of the assets in a temporary folder, so nothing can have come from the source tree.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string output;
};

RunResult Shell(const std::string& cmd) {
  RunResult r;
  if (FILE* p = ::popen((cmd + " 2>&1").c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return r;
}

/// Copies `from` to `to`, rewriting every NUL-terminated `oldText` to `newText` (same length).
/// Returns how many it rewrote.
int CopyRewriting(const fs::path& from, const fs::path& to, const std::string& oldText, const std::string& newText) {
  std::string bytes(fs::file_size(from), '\0');
  std::ifstream(from, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::size_t needle = oldText.size() + 1;  // with its NUL: the folder itself, not a path below it
  int n = 0;
  for (char* at = bytes.data(); (at = static_cast<char*>(::memmem(at, bytes.data() + bytes.size() - at, oldText.c_str(),
                                                                   needle))) != nullptr;
       at += needle) {
    std::memcpy(at, newText.data(), newText.size());
    ++n;
  }
  std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::permissions(to, fs::perms::owner_all);
  return n;
}

class RelocatedAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "torvane-relocated-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string source = TORVANE_SOURCE_ASSETS;
    std::string nowhere = std::string("/nonexistent").substr(0, source.size());
    nowhere.append(source.size() - nowhere.size(), 'x');
    ASSERT_FALSE(fs::exists(nowhere));
    fs::create_directories(dir_ / "bin");
    binary_ = dir_ / "bin" / "torvane";
    ASSERT_GE(CopyRewriting(TORVANE_BINARY, binary_, source, nowhere), 1) << "the binary does not hold " << source;
    fs::copy(source, dir_ / "copy", fs::copy_options::recursive);

    scenario_ = dir_ / "every_scene.scn";
    std::ofstream s(scenario_);
    s << "boot\nframes 30\n";
    for (const char* scene : {"MainMenu", "SnowEnvironment", "ForestEnvironment", "DesertEnvironment", "FreeWorld"})
      s << "load " << scene << "\nframes 20\nexpect scene " << scene << "\n";
    for (const char* missing : {"there is no material", "material file", "there is no animation timeline",
                                "animation file", "tag list", "file not found", "cannot read"})
      s << "expect no-log \"" << missing << "\"\n";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_, binary_, scenario_;
};

TEST_F(RelocatedAssetsTest, EverySceneRunsFromACopyOfTheAssetsWithTheBuiltInFolderGone) {
  // Named on the command line.
  auto r = Shell(binary_.string() + " --assets " + (dir_ / "copy").string() + " --scenario " + scenario_.string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" 0 failed"), std::string::npos) << r.output;

  // Found beside the binary, as an installed game finds its own.
  fs::rename(dir_ / "copy", dir_ / "bin" / "assets");
  r = Shell(binary_.string() + " --scenario " + scenario_.string());
  EXPECT_EQ(r.status, 0) << r.output;

  // The rewritten binary really has no other folder: with none beside it, there is nothing to play.
  fs::rename(dir_ / "bin" / "assets", dir_ / "elsewhere");
  r = Shell(binary_.string() + " --scenario " + scenario_.string());
  EXPECT_NE(r.status, 0) << r.output;
}

}  // namespace
