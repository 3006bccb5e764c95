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

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/log/log.h"
#include "engine/prefs/sqlite_preferences.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// A value's key is its remainder by 16, so the writer goes round the keys in turn, odd ones
// holding ints and even ones text.
constexpr int kKeys = 16;

int KillsToRun() {
  const char* env = std::getenv("TORVANE_DURABILITY_KILLS");
  // atoi gives 0 for text that is no number, so an unset, malformed or non-positive setting falls
  // back to 15 rounds.
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 15;
}

// Sent through the pipe as raw bytes between two copies of the same program. Eight bytes are well
// under the size up to which a pipe write is atomic, so a kill leaves whole records only.
struct Ack {
  std::int32_t key;
  std::int32_t value;
};

/// The child: writes ever larger values to a few keys (ints and strings, a Save now and then)
/// and acknowledges each write once it has returned. Never returns.
[[noreturn]] void Writer(const fs::path& dir, int ackFd, std::int32_t first) {
  Log::SetEchoToStderr(false);
  auto store = SqlitePreferences::Open(dir);
  // _exit skips the exit handlers and stdio buffers inherited from the parent at the fork, which
  // would otherwise run or be flushed twice.
  if (!store) _exit(2);
  for (std::int32_t v = first;; ++v) {
    const std::int32_t key = v % kKeys;
    // For v = 100 the key is 4 and the text is "100" followed by 100 % 97 = 3 dots. The changing
    // tail makes the stored rows differ in length.
    if (key % 2) store->SetInt("int" + std::to_string(key), v);
    else store->SetString("text" + std::to_string(key), std::to_string(v) + std::string(static_cast<std::size_t>(v % 97), '.'));
    if (v % 64 == 0) store->Save();
    // Sent strictly after the store call has returned; sent earlier, it would claim a value that a
    // kill could still rightly lose.
    const Ack ack{key, v};
    if (write(ackFd, &ack, sizeof ack) != static_cast<ssize_t>(sizeof ack)) _exit(3);
  }
}

// Reads back what Writer put under the key, dropping the dots. A missing key gives -1, below every
// value written, so a lost key fails the same comparison as a stale one.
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
    // Each round starts a million higher, at 1, then 1,000,001, so a later round's values exceed
    // the earlier ones and "at least the acknowledged value" stays a meaningful test.
    const std::int32_t first = round * 1'000'000 + 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(dir, fds[1], first);
    }
    // The parent must drop its copy of the write end, or the read loop below would never see the
    // end of the pipe once the child is dead.
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Being ended by a signal is the only accepted outcome; exit codes 2 and 3 mean the writer
    // failed by itself.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with status " << status;
    Ack ack{};
    // If the kill comes before the first acknowledgement, this stays one below the round's first
    // value, and that first value is the only new one allowed.
    std::int32_t highest = first - 1;
    while (read(fds[0], &ack, sizeof ack) == static_cast<ssize_t>(sizeof ack)) {
      acked[ack.key] = ack.value;
      highest = ack.value;
    }
    close(fds[0]);

    Log::Clear();
    // Lives only until the end of the round, so no open database connection is carried into the
    // next fork.
    auto store = SqlitePreferences::Open(dir);
    ASSERT_NE(store, nullptr) << "round " << round;
    EXPECT_FALSE(Log::Contains("damaged")) << "round " << round;
    for (const auto& [key, value] : acked) {
      const std::int32_t got = Stored(*store, key);
      // A write may land without its acknowledgement, never the other way round.
      ASSERT_GE(got, value) << "round " << round << ": key " << key << " lost an acknowledged value";
      // At most one write can be unacknowledged. With 41 as the last acknowledgement in round 0,
      // key 10 was acknowledged at 26 but may already hold 42.
      ASSERT_LE(got, highest + 1) << "round " << round << ": key " << key << " holds a value never written";
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Returns an empty path on failure, which the caller must check: gtest's ASSERT macros work only
// in functions returning void.
fs::path MakeTempDir(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Flattens the store so that two of them compare with ==. An int key falls back to its decimal
// text, so the coin balance appears as "6000".
std::map<std::string, std::string> Contents(const SqlitePreferences& store) {
  std::map<std::string, std::string> out;
  for (const auto& k : store.Keys()) out[k] = store.GetString(k, std::to_string(store.GetInt(k)));
  return out;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // The old copy goes first, so no file left by a killed repair mixes with the fresh one; on the
  // first call there is nothing to remove and the error is ignored.
  fs::remove_all(to, ec);
  fs::copy(from, to, fs::copy_options::recursive);
}

// Whenever the repair of a damaged store is killed, the next start ends with the same store as a
// repair that ran to its end: the backup and the newer rows of the damaged file, nothing less.
TEST(PrefsDurabilityTest, AKillAtAnyMomentOfARepairLeavesTheDamagedStateOrTheRepairedOne) {
  const fs::path root = MakeTempDir("torvane-repair-kill");
  ASSERT_FALSE(root.empty());
  const fs::path damaged = root / "damaged", work = root / "work";
  {
    auto store = SqlitePreferences::Open(damaged);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), "old " + std::string(40, 'o'));
    store->Save();
    // Written only after Save, like the "new" values, so finding it after the repair shows that
    // the later rows were recovered too.
    store->SetInt("CoinBalance", 6000);
    for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), "new " + std::string(40, 'n'));
  }
  {
    const fs::path db = damaged / SqlitePreferences::kFileName;
    std::string bytes;
    {
      std::ifstream in(db, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 8u * 1024);
    // Overwrites bytes 6144 to 7167. The size check above keeps this range inside the file, and
    // the store was closed at the end of its block before the file is edited.
    std::fill(bytes.begin() + 6 * 1024, bytes.begin() + 7 * 1024, '\x5A');
    std::ofstream(db, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The damaged folder itself is never opened again, only copied, so each round starts from the
  // same bytes.
  CopyFolder(damaged, work);
  const auto started = std::chrono::steady_clock::now();
  std::map<std::string, std::string> repaired;
  {
    auto store = SqlitePreferences::Open(work);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->Repaired());
    repaired = Contents(*store);
  }
  const auto repairUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(repaired.at("CoinBalance"), "6000");

  std::mt19937 rng(std::random_device{}());
  // The measured time covers opening, reading and closing the store. Delays run to one and a half
  // times that: for 10 ms, from 0 to 15 ms, so that kills fall throughout the repair and some come
  // after its end.
  std::uniform_int_distribution<long> delayUs(0, repairUs + repairUs / 2);
  int killedMidway = 0;
  const int rounds = KillsToRun();
  for (int round = 0; round < rounds; ++round) {
    CopyFolder(damaged, work);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Log::SetEchoToStderr(false);
      _exit(SqlitePreferences::Open(work) ? 0 : 2);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    // Harmless if the child has already finished: until waitpid collects it, its process id cannot
    // pass to another process.
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    killedMidway += WIFSIGNALED(status);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
    auto store = SqlitePreferences::Open(work);
    ASSERT_NE(store, nullptr) << "round " << round;
    // This open has to finish or redo whatever the kill interrupted, and the whole content is
    // compared, not just a few keys.
    ASSERT_EQ(Contents(*store), repaired) << "round " << round;
  }
  std::printf("[          ] %d of %d repairs killed before they ended\n", killedMidway, rounds);
  std::error_code ec;
  fs::remove_all(root, ec);
}

// Another program holding the database's write lock refuses the game's writes; what the game
// acknowledged must still be there after it is killed.
TEST(PrefsDurabilityTest, WritesRefusedByAnotherProgramsLockSurviveAKill) {
  const fs::path dir = MakeTempDir("torvane-foreign-lock");
  ASSERT_FALSE(dir.empty());
  {
    auto store = SqlitePreferences::Open(dir);
    ASSERT_NE(store, nullptr);
    store->SetInt("old", 1);
    store->SetInt("CoinBalance", 10);
  }
  // One pipe tells the child that the lock is held, the other tells the parent that the changes
  // were made. Together they fix the order without sleeps.
  int go[2], acks[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetEchoToStderr(false);
    auto store = SqlitePreferences::Open(dir);
    char c = 0;
    // The store is opened before the wait, so the child makes its changes through a connection
    // that is already open when the lock is taken.
    if (!store || read(go[0], &c, 1) != 1) _exit(2);
    // One change of each kind: a value replaced, a key deleted and a key added.
    store->SetInt("CoinBalance", 20);
    store->DeleteKey("old");
    store->SetString("name", "held");
    if (write(acks[1], "k", 1) != 1) _exit(3);
    // Stays alive with the store still open, so that no destructor gets a chance to write the
    // changes out before the kill.
    for (;;) pause();
  }
  sqlite3* foreign = nullptr;
  ASSERT_EQ(sqlite3_open((dir / SqlitePreferences::kFileName).c_str(), &foreign), SQLITE_OK);
  sqlite3_busy_timeout(foreign, 5000);  // the game may still be opening the store
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and leave
  // the child's changes unopposed.
  ASSERT_EQ(sqlite3_exec(foreign, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  char ack = 0;
  ASSERT_EQ(read(acks[0], &ack, 1), 1);
  // Killed while the lock is still held. Rolling back first would let the child store its changes
  // normally, and the test would prove nothing.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  sqlite3_exec(foreign, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(foreign);

  Log::Clear();
  auto store = SqlitePreferences::Open(dir);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("CoinBalance"), 20);
  EXPECT_FALSE(store->HasKey("old"));
  EXPECT_EQ(store->GetString("name"), "held");
  // The store is closed before looking for the file of held changes. The += below appends the
  // suffix to the file name itself, where / would make it a path component.
  store.reset();
  EXPECT_FALSE(fs::exists(fs::path(dir / SqlitePreferences::kFileName) += SqlitePreferences::kHeldSuffix))
      << "once stored, nothing is held any more";
  for (int fd : {go[0], go[1], acks[0], acks[1]}) close(fd);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace torvane::engine
