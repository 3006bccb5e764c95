// A writer killed at random moments never loses a value it acknowledged. Short here; the soak:
//   TORVANE_DURABILITY_KILLS=1000 build/dev/torvane_tests --gtest_filter='PrefsDurability*'
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "engine/prefs/sqlite_preferences.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 16;

int KillsToRun() {
  const char* env = std::getenv("TORVANE_DURABILITY_KILLS");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 15;
}

struct Ack {
  std::int32_t key;
  std::int32_t value;
};

/// The child: writes ever larger values to a few keys (ints and strings, a Save now and then)
/// and acknowledges each write once it has returned. Never returns.
[[noreturn]] void Writer(const fs::path& dir, int ackFd, std::int32_t first) {
  Log::SetEchoToStderr(false);
  auto store = SqlitePreferences::Open(dir);
  if (!store) _exit(2);
  for (std::int32_t v = first;; ++v) {
    const std::int32_t key = v % kKeys;
    if (key % 2) store->SetInt("int" + std::to_string(key), v);
    else store->SetString("text" + std::to_string(key), std::to_string(v) + std::string(static_cast<std::size_t>(v % 97), '.'));
    if (v % 64 == 0) store->Save();
    const Ack ack{key, v};
    if (write(ackFd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) _exit(3);
  }
}

std::int32_t Stored(const SqlitePreferences& store, std::int32_t key) {
  if (key % 2) return store.GetInt("int" + std::to_string(key), -1);
  const std::string s = store.GetString("text" + std::to_string(key), "-1");
  return std::stoi(s.substr(0, s.find('.')));
}

TEST(PrefsDurabilityTest, EveryAcknowledgedValueSurvivesSigkillAtRandomMoments) {
  std::string pattern = (fs::temp_directory_path() / "torvane-durability-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delayUs(0, 40'000);
  std::map<std::int32_t, std::int32_t> acked;  // key -> the last value the writer acknowledged
  const int kills = KillsToRun();
  for (int round = 0; round < kills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::int32_t first = round * 1'000'000 + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(dir, fds[1], first);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with status " << status;
    Ack ack{};
    std::int32_t highest = first - 1;
    while (read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) {
      acked[ack.key] = ack.value;
      highest = ack.value;
    }
    close(fds[0]);

    Log::Clear();
    auto store = SqlitePreferences::Open(dir);
    ASSERT_NE(store, nullptr) << "round " << round;
    EXPECT_FALSE(Log::Contains("damaged")) << "round " << round;
    for (const auto& [key, value] : acked) {
      const std::int32_t got = Stored(*store, key);
      // A write may land without its acknowledgement, never the other way round.
      ASSERT_GE(got, value) << "round " << round << ": key " << key << " lost an acknowledged value";
      ASSERT_LE(got, highest + 1) << "round " << round << ": key " << key << " holds a value never written";
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace torvane::engine
