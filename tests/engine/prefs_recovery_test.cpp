// What the store gets back after damage, and what it stores while the disk is nearly full.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/log/log.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/sqlite_preferences.h"
#include "game/flow/hide_logo.h"
#include "tests/support/test_run.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty folder and a cleared log, so that a file or log line found
// afterwards comes from the test itself. Tests with a case table call TearDown and SetUp by hand
// between cases to get the same fresh start.
class PrefsRecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    // mkdtemp replaces the X characters in place, which is why it gets the string's own writable
    // buffer; dir_ is set only once the folder exists.
    std::string pattern = (fs::temp_directory_path() / "torvane-recovery-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path db() const { return dir_ / SqlitePreferences::kFileName; }
  fs::path dir_;
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes have left its
// buffer before the next Open reads the file. An empty string cuts the file to zero bytes.
void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Page size these tests count in. It has to match the page size of the database files, or the
// damage would cut across two pages; the log test checks it through the exact length of the log.
constexpr std::size_t kPage = 1024;

/// Overwrites every page of the file that holds `text` (leaves and the interior copies of keys).
int DamagePagesHolding(const fs::path& file, std::string_view text) {
  std::string bytes = ReadBytes(file);
  int damaged = 0;
  // Only whole pages are searched, each by itself, so text that runs over a page boundary is not
  // found. The count lets the caller assert that something was really hit.
  for (std::size_t at = 0; at + kPage <= bytes.size(); at += kPage)
    if (std::string_view(bytes).substr(at, kPage).find(text) != std::string_view::npos) {
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + kPage), '\x5A');
      ++damaged;
    }
  WriteBytes(file, bytes);
  return damaged;
}

// Pages count from 1, as in SQLite: page 5 covers bytes 4096 to 5119. Only the given file is
// changed, so rows still in a log beside it would escape the damage.
void DamagePage(const fs::path& file, std::size_t page) {
  std::string bytes = ReadBytes(file);
  ASSERT_GE(bytes.size(), page * kPage);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * kPage),
            bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage), '\x5A');
  WriteBytes(file, bytes);
}

// Reads the whole store as text. GetString returns its default for a key that holds an int, so
// passing the int's decimal form as that default yields "250" for an int 250 and the text itself
// for a string.
std::map<std::string, std::string> Contents(const SqlitePreferences& store) {
  std::map<std::string, std::string> out;
  for (const auto& k : store.Keys()) out[k] = store.GetString(k, std::to_string(store.GetInt(k)));
  return out;
}

// Old and New give texts of equal length for the same i, so overwriting one with the other leaves
// the row size, and with it the layout of the pages, alone. The log test needs this for its one
// frame per write.
std::string Old(int i) { return "old value of key " + std::to_string(i) + std::string(30, '.'); }
std::string New(int i) { return "new value of key " + std::to_string(i) + std::string(30, '!'); }
// At roughly fifteen rows to a page, 300 keys fill about twenty pages, enough for one bad page to
// leave the bulk of the rows untouched.
constexpr int kKeys = 300;

// Each case writes old values, saves them to a backup if the case asks for one, writes newer
// values, closes, damages the file and opens it again. The three counters then show where each row
// came from: the damaged file, the backup, or nowhere.
TEST_F(PrefsRecoveryTest, DamageRestoresTheBackupThenEveryReadableRowOverIt) {
  struct Case {
    const char* what;
    bool saved;  // a Save made the backup before the newer writes
    std::function<void(const fs::path&)> damage;
    bool newerReadable;  // the damaged file's newer rows can still be read
  };
  const auto onePage = [](const fs::path& file) {
    std::string bytes = ReadBytes(file);
    const std::size_t page = 1024;
    ASSERT_GT(bytes.size(), 12 * page);
    std::fill(bytes.begin() + 6 * page, bytes.begin() + 7 * page, '\x5A');
    WriteBytes(file, bytes);
  };
  const Case cases[] = {
      {"one bad page, with a backup", true, onePage, true},
      {"one bad page, no backup", false, onePage, true},
      {"a file cut to zero bytes, with a backup", true, [](const fs::path& f) { WriteBytes(f, ""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    {
      auto store = SqlitePreferences::Open(dir_);
      ASSERT_NE(store, nullptr);
      store->SetInt("CoinBalance", 100);
      store->SetInt("LevelCount", 3);
      for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
      // Save comes between the two sets of writes, so the backup holds 100, 3 and the old texts
      // while the main file ends up with 250, 4 and the new ones.
      if (c.saved) store->Save();
      store->SetInt("CoinBalance", 250);
      store->SetInt("LevelCount", 4);
      for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), New(i));
    }  // closing folds the log into the file
    if (c.saved) {
      EXPECT_TRUE(fs::exists(fs::path(db()) += SqlitePreferences::kBackupSuffix));
    }
    c.damage(db());

    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    int newer = 0, older = 0, missing = 0;
    for (int i = 0; i < kKeys; ++i) {
      const std::string got = store->GetString("key" + std::to_string(i), "<missing>");
      if (got == New(i)) ++newer;
      else if (got == Old(i)) ++older;
      else if (got == "<missing>") ++missing;
      else ADD_FAILURE() << "key" << i << " holds " << got;
    }
    if (c.newerReadable) {
      // A 1 KB page holds about fifteen of these rows: only they may fall back or be lost.
      EXPECT_GE(newer, kKeys - 20);
      // With a backup no key may be lost, because its old value fills the gap. Without one, each
      // row that is not newer must be missing: if the bad page held 15 rows, newer is 285 and
      // missing is 15.
      EXPECT_EQ(missing, c.saved ? 0 : kKeys - newer);
      const int coins = store->GetInt("CoinBalance", -1);
      // The bad page may be the one that held CoinBalance. Then the balance falls back to 100 from
      // the backup, or to the -1 passed as default when there is none.
      EXPECT_TRUE(coins == 250 || (c.saved ? coins == 100 : coins == -1)) << coins;
    } else {
      EXPECT_EQ(older, kKeys);
      EXPECT_EQ(store->GetInt("CoinBalance"), 100);
      EXPECT_EQ(store->GetInt("LevelCount"), 3);
    }
    const auto& lines = Log::Lines();
    ASSERT_FALSE(lines.empty());
    const std::string& said = lines.back().text;
    EXPECT_EQ(lines.back().level, LogLevel::Error);
    EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
    if (!c.newerReadable) {
      EXPECT_NE(said.find("the file is empty (0 bytes)"), std::string::npos) << said;
    }
    EXPECT_NE(said.find(c.saved ? "value(s) from the backup" : "no backup to restore"), std::string::npos) << said;

    // What came back is stored, not only held in memory.
    std::map<std::string, std::string> held;
    for (const auto& k : store->Keys()) held[k] = store->GetString(k, std::to_string(store->GetInt(k)));
    store.reset();
    // Clearing the log here means that a "damaged" line found below could only come from the
    // second open, which must see a healthy file.
    Log::Clear();
    auto again = SqlitePreferences::Open(dir_);
    ASSERT_NE(again, nullptr);
    std::map<std::string, std::string> reread;
    for (const auto& k : again->Keys()) reread[k] = again->GetString(k, std::to_string(again->GetInt(k)));
    EXPECT_EQ(reread, held);
    EXPECT_FALSE(Log::Contains("damaged"));
  }
}

TEST_F(PrefsRecoveryTest, AOneBadPageFileOfSixKeepsCoinBalanceAndLevelCount) {
  {
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    store->SetInt("CoinBalance", 1200);
    store->SetInt("LevelCount", 7);
    for (int i = 0; i < 40; ++i) store->SetString("note" + std::to_string(i), std::string(40, 'n'));
  }
  std::string bytes = ReadBytes(db());
  const std::size_t pages = bytes.size() / 1024;
  // With fewer pages the last one might be the page that holds the two counters, and the test
  // would prove nothing.
  ASSERT_GE(pages, 4u);
  // Damage the last page: whichever rows it held are lost, CoinBalance and LevelCount sort first.
  std::fill(bytes.end() - 1024, bytes.end(), '\x00');
  WriteBytes(db(), bytes);
  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("CoinBalance"), 1200);
  EXPECT_EQ(store->GetInt("LevelCount"), 7);
}

// The first page holds the header and the schema: without it the rows on every other page are
// still ours to read, from the main file and from a backup damaged the same way.
TEST_F(PrefsRecoveryTest, DamagedFirstPagesLeaveEveryOtherPageReadable) {
  // The balance saved to the backup is older than the one in the main file, so 6000 can only come
  // from the main file, even though its first page is gone. LevelCount and Car3Unlock are written
  // after the Save, so no backup has them.
  struct Case {
    const char* what;
    bool backup;          // a Save made a backup with the older balance
    bool damageBackup;    // and the backup lost its first page as well
  };
  const Case cases[] = {
      {"first page of the only file", false, false},
      {"first page of the file, backup whole", true, false},
      {"first page of both files", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    {
      auto store = SqlitePreferences::Open(dir_);
      ASSERT_NE(store, nullptr);
      store->SetInt("CoinBalance", 5000);
      for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
      if (c.backup) store->Save();
      store->SetInt("CoinBalance", 6000);
      store->SetInt("LevelCount", 9);
      store->SetInt("Car3Unlock", 1);
    }
    DamagePage(db(), 1);
    const fs::path backup = fs::path(db()) += SqlitePreferences::kBackupSuffix;
    if (c.damageBackup) DamagePage(backup, 1);

    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("CoinBalance"), 6000);
    EXPECT_EQ(store->GetInt("LevelCount"), 9);
    EXPECT_EQ(store->GetInt("Car3Unlock"), 1);
    int kept = 0;
    for (int i = 0; i < kKeys; ++i) kept += store->GetString("key" + std::to_string(i)) == Old(i);
    EXPECT_EQ(kept, kKeys);
    EXPECT_TRUE(store->Repaired());
    const std::optional<std::string> notice = store->TakeRepairNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_NE(notice->find("could not be read"), std::string::npos) << *notice;
  }
}

// Kept in the table of the probe's cases: both files damaged beyond their first page.
TEST_F(PrefsRecoveryTest, BothFilesDamagedGiveBackWhatEitherStillHolds) {
  {
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    store->SetInt("UnlockedForest", 1);
    for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
    store->Save();
    store->DeleteKey("UnlockedForest");  // only the backup still has it
    store->SetInt("CoinBalance", 6000);  // only the main file has it
  }
  const fs::path backup = fs::path(db()) += SqlitePreferences::kBackupSuffix;
  // "key150" occurs in one key only, "key20" in key20 and key200 to key209. In key order the two
  // groups lie some fifty rows apart, which is several pages, so the damage costs each file
  // different rows.
  ASSERT_GT(DamagePagesHolding(db(), "key150"), 0);
  ASSERT_GT(DamagePagesHolding(backup, "key20"), 0);
  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("CoinBalance"), 6000);
  // The key was deleted after the Save, yet it is expected back: the repair starts from the
  // backup's rows, and the main file has no row to lay over this one.
  EXPECT_EQ(store->GetInt("UnlockedForest"), 1);
  // Each damaged page cost its own rows in one file, and the other file had them.
  int kept = 0;
  for (int i = 0; i < kKeys; ++i) kept += store->GetString("key" + std::to_string(i)) == Old(i);
  EXPECT_EQ(kept, kKeys);
  EXPECT_TRUE(Log::Contains("the backup is damaged"));
}

// SQLite replays a log up to its first bad frame and drops the rest without a word.
TEST_F(PrefsRecoveryTest, ALogDamagedInTheMiddleStillGivesTheCommitsAfterTheDamage) {
  {
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    // The Save and the close put all old rows in the main file, so the log written next holds only
    // the child's two writes. The store is also closed before the fork, since a SQLite connection
    // must not be carried into a child.
    for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
    store->Save();
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Log::SetEchoToStderr(false);
    auto store = SqlitePreferences::Open(dir_);
    if (!store) _exit(2);
    // key10 and key290 are far apart in key order, so they sit on different pages, and the second
    // frame is complete without the first.
    store->SetString("key10", New(10));
    store->SetString("key290", New(290));
    _exit(0);  // killed, in effect: the log is left as it stands
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path wal = fs::path(db()) += "-wal";
  std::string log = ReadBytes(wal);
  // A write-ahead log starts with a 32-byte header, and each frame is a 24-byte header plus one
  // page, so two writes give 32 + 2 * 1048 = 2128 bytes. With any other length the offsets below
  // would hit the wrong bytes.
  const std::size_t frame = 24 + kPage;
  ASSERT_EQ(log.size(), 32 + 2 * frame) << "one frame per write";
  // These 100 bytes lie inside the first frame's page, past both headers, at offsets 156 to 255.
  // The frame's checksum no longer matches, so SQLite by itself would stop there and never reach
  // the second frame.
  std::fill(log.begin() + 32 + 24 + 100, log.begin() + 32 + 24 + 200, '\x00');  // the first write's page
  WriteBytes(wal, log);

  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetString("key290"), New(290));
  EXPECT_EQ(store->GetString("key10"), Old(10));
  EXPECT_TRUE(Log::Contains("write-ahead log is damaged"));
}

// The install marker may be the very row a damaged page took; the launch must not take the
// repair for a store restored onto a new installation.
TEST_F(PrefsRecoveryTest, ARepairThatLostTheInstallMarkerKeepsTheProgressAtLaunch) {
  {
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    store->SetInt("CoinBalance", 6000);
    store->SetInt("GameSession", 3);
    // Rows sort by key: these put pages between the progress and the marker.
    for (int i = 0; i < kKeys; ++i) store->SetString("fill" + std::to_string(i), Old(i));
    store->SetInt("freshinstall", 1);
  }
  ASSERT_GT(DamagePagesHolding(db(), "freshinstall"), 0);
  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  // This and the next check are conditions for the test, not its subject: the marker must be lost
  // and the balance still there before the launch code runs.
  ASSERT_FALSE(store->HasKey("freshinstall"));
  ASSERT_EQ(store->GetInt("CoinBalance"), 6000);
  PlayerPrefs::Bind(store.get());
  game::HideLogo::LaunchBookkeeping();
  EXPECT_EQ(store->GetInt("CoinBalance"), 6000);
  EXPECT_EQ(store->GetInt("GameSession"), 3);
  EXPECT_EQ(store->GetInt("freshinstall"), 1);
  // The bound store is a local that is destroyed when the test ends, so the binding has to be
  // replaced before that. No fatal assertion stands between Bind and this line that could return
  // early.
  test_support::TestRun::Current().Reinstall();
}

TEST_F(PrefsRecoveryTest, TheRepairIsToldOnceEvenAcrossARestartBeforeItWasShown) {
  {
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
    store->Save();
  }
  DamagePage(db(), 5);
  ASSERT_NE(SqlitePreferences::Open(dir_), nullptr);  // repaired, and closed before anything was shown
  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  // The open just above finds a file that was already repaired, so the notice must have been
  // stored by the open before it.
  const std::optional<std::string> notice = store->TakeRepairNotice();
  ASSERT_TRUE(notice.has_value());
  EXPECT_NE(notice->find("value(s) from the backup"), std::string::npos) << *notice;
  EXPECT_NE(notice->find("prefs.sqlite3.corrupt-"), std::string::npos) << *notice;
  EXPECT_FALSE(store->TakeRepairNotice().has_value());
  EXPECT_FALSE(Contents(*store).contains("text")) << "the message is not one of the player's values";
  store.reset();
  store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->TakeRepairNotice().has_value());
  EXPECT_FALSE(store->Repaired());
}

TEST_F(PrefsRecoveryTest, ADamagedBackupOrALinkInItsPlaceIsReplacedAtTheNextSave) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& backup, const fs::path& elsewhere)> plant;
  };
  const Case cases[] = {
      {"not a database", [](const fs::path& b, const fs::path&) { WriteBytes(b, std::string(5000, 'x')); }},
      {"a symbolic link", [](const fs::path& b, const fs::path& e) { fs::create_symlink(e, b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const fs::path elsewhere = dir_ / "elsewhere.txt";
    WriteBytes(elsewhere, "not ours");
    const fs::path backup = fs::path(db()) += SqlitePreferences::kBackupSuffix;
    c.plant(backup, elsewhere);
    {
      auto store = SqlitePreferences::Open(dir_);
      ASSERT_NE(store, nullptr);
      for (int i = 0; i < kKeys; ++i) store->SetString("key" + std::to_string(i), Old(i));
      store->Save();
    }
    EXPECT_FALSE(Log::Contains("could not refresh the backup"));
    EXPECT_EQ(ReadBytes(elsewhere), "not ours");
    // symlink_status looks at the entry itself and not at its target; a check that followed the
    // link would also pass for a link to elsewhere.txt.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(backup)));
    // The fresh backup is what the next damage falls back on.
    WriteBytes(db(), "");
    auto store = SqlitePreferences::Open(dir_);
    ASSERT_NE(store, nullptr);
    int kept = 0;
    for (int i = 0; i < kKeys; ++i) kept += store->GetString("key" + std::to_string(i)) == Old(i);
    EXPECT_EQ(kept, kKeys);
  }
}

// A nearly full disk is a file-size limit in a child process, which keeps the limit off the test runner.
TEST_F(PrefsRecoveryTest, AfterAFullDiskEachHeldChangeThatFitsIsStored) {
  // The child cannot report through gtest, since its results live in its own copy of the process's
  // memory. It gathers failed checks in a string and sends them through this pipe at the end.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    // Crossing the file-size limit raises SIGXFSZ, which kills the process by default. Ignored,
    // the write fails with an error instead, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    Log::SetEchoToStderr(false);
    std::string failures;
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) failures += what + "\n";
    };
    auto store = SqlitePreferences::Open(dir_);
    check(store != nullptr, "open");
    if (store) {
      store->SetInt("before", 1);
      rlimit lim{};
      getrlimit(RLIMIT_FSIZE, &lim);
      const fs::path wal = fs::path(db()) += "-wal";
      lim.rlim_cur = fs::file_size(wal);  // no file may grow
      setrlimit(RLIMIT_FSIZE, &lim);
      for (int i = 0; i < 61; ++i) store->SetString("held" + std::to_string(i), std::string(400, 'h'));
      check(store->HasUnwrittenChanges(), "the disk refused the changes");
      // A little space: room for a few one-change transactions, far from all 61 in one.
      lim.rlim_cur = fs::file_size(wal) + 12 * 1024;
      setrlimit(RLIMIT_FSIZE, &lim);
      store->SetInt("after", 2);
      sqlite3* h = nullptr;
      int stored = -1;
      // A second, read-only connection counts what is in the database files, since the store would
      // also answer from memory. If anything fails, stored stays -1 and the first check below
      // reports it.
      if (sqlite3_open_v2(db().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT count(*) FROM prefs WHERE key LIKE 'held%'", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW) stored = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
      }
      sqlite3_close(h);
      check(stored > 0, "some held changes were stored once a little space was free; stored " + std::to_string(stored));
      check(stored < 61, "the test leaves too much space to show anything; stored " + std::to_string(stored));
      check(Log::Contains("still wait for space"), "the partial catch-up is logged");
      check(store->GetString("held60").size() == 400, "the rest stays in memory");
      lim.rlim_cur = lim.rlim_max;
      setrlimit(RLIMIT_FSIZE, &lim);
      store->Save();
      check(!store->HasUnwrittenChanges(), "everything is stored once the disk has room");
    }
    if (write(report[1], failures.data(), failures.size()) < 0) _exit(3);
    _exit(0);
  }
  // Until the parent closes its own copy of the write end, read would never see the end of the
  // data and the loop below would hang.
  close(report[1]);
  std::string failures;
  char buf[256];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) failures.append(buf, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(failures, "");
  auto store = SqlitePreferences::Open(dir_);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetString("held0").size(), 400u);
  EXPECT_EQ(store->GetString("held60").size(), 400u);
  EXPECT_EQ(store->GetInt("after"), 2);
}

TEST_F(PrefsRecoveryTest, AStoreThatCannotBeUsedSaysWhereAndWhy) {
  fs::create_directories(dir_ / "folder" / "prefs.sqlite3");
  std::ofstream(dir_ / "file") << "x";
  struct Case {
    const char* what;
    fs::path dataDir;
    fs::path where;
    std::string cause;
  };
  const Case cases[] = {
      {"empty path", "", "", "an empty path names no folder"},
      {"a file as the data directory", dir_ / "file", dir_ / "file", "it is a file, not a folder"},
      {"a folder in place of the database", dir_ / "folder", dir_ / "folder" / "prefs.sqlite3",
       "it is a folder, not a database file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SqlitePreferences::OpenError error;
    EXPECT_EQ(SqlitePreferences::Open(c.dataDir, &error), nullptr);
    EXPECT_EQ(error.path, c.where);
    EXPECT_EQ(error.cause, c.cause);
  }

  // A full disk at the first start (a file-size limit here, so the cause reads "File too large").
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    Log::SetEchoToStderr(false);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // With a limit of zero no file can take a single byte, while folders can still be created, so
    // the failure comes at the database file and not at its folder.
    lim.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &lim);
    SqlitePreferences::OpenError error;
    const bool refused = SqlitePreferences::Open(dir_ / "full", &error) == nullptr;
    _exit(refused && error.path == dir_ / "full" / "prefs.sqlite3" && error.cause.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a full disk at start must refuse, naming it";
}

// The lock also excludes a second Acquire within the same process, which lets one test play both
// games. Resetting the first lock frees the folder for the next.
TEST_F(PrefsRecoveryTest, OneDataDirectoryIsHeldByOneGameAtATime) {
  DataDirLock::Outcome outcome;
  std::string error;
  auto first = DataDirLock::Acquire(dir_ / "data", outcome, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(outcome, DataDirLock::Outcome::Locked);
  EXPECT_EQ(DataDirLock::Acquire(dir_ / "data", outcome, error), nullptr);
  EXPECT_EQ(outcome, DataDirLock::Outcome::HeldByAnother);
  first.reset();
  auto second = DataDirLock::Acquire(dir_ / "data", outcome, error);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(outcome, DataDirLock::Outcome::Locked);

  // Deleting the lock file under a running game frees nothing, and the game notices.
  const fs::path file = dir_ / "data" / DataDirLock::kFileName;
  ASSERT_TRUE(fs::remove(file));
  EXPECT_EQ(DataDirLock::Acquire(dir_ / "data", outcome, error), nullptr);
  EXPECT_EQ(outcome, DataDirLock::Outcome::HeldByAnother);
  // Verify returns true even though the file was gone: the holder keeps its claim and has a lock
  // file in place afterwards, with the loss noted in the log.
  EXPECT_TRUE(second->Verify());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(Log::Contains("was removed or replaced"));
  Log::Clear();
  EXPECT_TRUE(second->Verify());
  EXPECT_FALSE(Log::Contains("was removed or replaced")) << "the file in place is the one held";
}

}  // namespace
}  // namespace torvane::engine
