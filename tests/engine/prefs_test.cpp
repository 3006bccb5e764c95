/*
 * Checks that the preference stores keep typed values correctly and that the SQLite one does not
 * lose them. One table of operations runs against the in-memory and the SQLite store alike, and
 * the persistent one is read again after reopening. The SQLite store then faces killed writers,
 * damaged or foreign files and a full disk, with a forked child wherever a process must die or be
 * limited. The last tests cover the static facade and the default data directory. Log, bound store
 * and environment are shared by the whole process, so the tests that touch them clear or restore
 * them.
 */
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/run_context.h"
#include "tests/support/test_run.h"

#include "engine/log/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/memory_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/preferences.h"
#include "engine/prefs/sqlite_preferences.h"

namespace torvane::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Unlike 0 or an empty string, these defaults cannot be confused with the ordinary values the
// cases store, so a read that fell back to the default shows as such.
constexpr int32_t kIntDefault = -777;
constexpr const char* kStringDefault = "<default>";

// A folder that lives as long as the object. A store opened in it should be declared after it, so
// that the store closes before the folder is removed.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "torvane-prefs-XXXXXX").string();
    // A constructor cannot use the ASSERT macros, because they return from the function, so the
    // failure is recorded without stopping.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    // Failures go to ec instead of being thrown, because an exception leaving a destructor would
    // end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path db() const { return path_ / SqlitePreferences::kFileName; }

 private:
  fs::path path_;
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the bytes are in the file before a store opens it.
void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Direct access to a database file, bypassing the store, to plant or inspect rows.
void RawExec(const fs::path& db, const std::string& sql) {
  // sqlite3_open creates the file if there is none, which is how the cases below plant a database
  // before any store has run. A missing folder still makes it fail.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << sql;
  sqlite3_free(err);
  sqlite3_close(h);
}

std::vector<std::string> RawColumn(const fs::path& db, const std::string& sql) {
  // The function returns a value, so it can only use EXPECT. After a failed prepare st stays null,
  // the loop is skipped and the caller compares against an empty list.
  std::vector<std::string> rows;
  sqlite3* h = nullptr;
  EXPECT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  // Only the first column is read, and always as text: SQLite turns an integer into its digits.
  // The explicit length keeps bytes after an embedded NUL, which a plain C string would cut off.
  while (st && sqlite3_step(st) == SQLITE_ROW)
    rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  // A directory is listed in no particular order, so sorting is needed for callers that compare
  // two listings.
  std::sort(out.begin(), out.end());
  return out;
}

/// The databases moved aside as corrupt, without their -wal/-shm companions.
std::vector<fs::path> SetAsideDatabases(const fs::path& dir) {
  auto files = FilesStartingWith(dir, "prefs.sqlite3.corrupt-");
  std::erase_if(files, [](const fs::path& p) {
    std::string n = p.filename().string();
    return n.ends_with("-wal") || n.ends_with("-shm");
  });
  return files;
}

std::optional<LogLine> FindLogLine(std::string_view text) {
  // Returns a copy of the first matching line, so the result stays valid when the log is cleared
  // or grows.
  for (const auto& l : Log::Lines())
    if (l.text.find(text) != std::string::npos) return l;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Typed semantics, shared by both stores.

struct Op {
  // The kind decides which fields count: i for SetInt, s for SetString, and neither for the two
  // deletes. DeleteAll ignores the key as well.
  enum Kind { SetInt, SetString, Delete, DeleteAll } kind;
  std::string key;
  int32_t i = 0;
  std::string s;
};

Op SetI(std::string key, int32_t v) { return {Op::SetInt, std::move(key), v, {}}; }
Op SetS(std::string key, std::string v) { return {Op::SetString, std::move(key), 0, std::move(v)}; }
Op Del(std::string key) { return {Op::Delete, std::move(key), 0, {}}; }
Op DelAll() { return {Op::DeleteAll, {}, 0, {}}; }

/// What one key must read as afterwards; nullopt means "reads as the default".
struct Expect {
  // A key holds one type at a time, so at most one of the two values is set. With neither set, the
  // key must be absent and both getters must give their defaults.
  std::string key;
  std::optional<int32_t> asInt;
  std::optional<std::string> asString;
};

struct TypedCase {
  const char* name;
  std::vector<Op> ops;
  std::vector<Expect> expect;
  // The complete list of keys left at the end, in byte order. It catches a stray key that no
  // Expect entry asks about.
  std::vector<std::string> keys;
};

// Pasted into a quoted SQL literal, this would close the quote and drop the table, so it only
// survives if keys are bound as parameters or escaped.
const std::string kSqlKey = "x'); DROP TABLE prefs; --";
const std::string kLong(100000, 'z');

const std::vector<TypedCase>& TypedCases() {
  // The s suffix on "a\0b" matters: it builds a three-byte string, where a plain literal would end
  // at the NUL and become "a". The order of the key lists follows the bytes: the empty key first,
  // "B" before "a", "a" before its extensions, and "a\0b" before "a2" because NUL is lower than
  // '2'.
  static const std::vector<TypedCase> cases = {
      {"missing key reads as the defaults", {}, {{"coins", {}, {}}}, {}},
      {"int extremes round trip",
       {SetI("min", std::numeric_limits<int32_t>::min()), SetI("max", std::numeric_limits<int32_t>::max()),
        SetI("zero", 0), SetI("neg", -1)},
       {{"min", std::numeric_limits<int32_t>::min(), {}},
        {"max", std::numeric_limits<int32_t>::max(), {}},
        {"zero", 0, {}},
        {"neg", -1, {}}},
       {"max", "min", "neg", "zero"}},
      {"an int equal to the default is still a stored key", {SetI("k", kIntDefault)}, {{"k", kIntDefault, {}}}, {"k"}},
      {"strings round trip byte for byte",
       {SetS("empty", ""), SetS("utf8", "Straße ✓ 雪"), SetS("nul", "a\0b"s), SetS("long", kLong)},
       {{"empty", {}, ""}, {"utf8", {}, "Straße ✓ 雪"}, {"nul", {}, "a\0b"s}, {"long", {}, kLong}},
       {"empty", "long", "nul", "utf8"}},
      {"a numeric string is not an int", {SetS("k", "42")}, {{"k", {}, "42"}}, {"k"}},
      {"a string replaces an int", {SetI("k", 5), SetS("k", "five")}, {{"k", {}, "five"}}, {"k"}},
      {"an int replaces a string", {SetS("k", "five"), SetI("k", 5)}, {{"k", 5, {}}}, {"k"}},
      {"last write wins", {SetI("k", 1), SetI("k", 2), SetS("s", "a"), SetS("s", "b")},
       {{"k", 2, {}}, {"s", {}, "b"}}, {"k", "s"}},
      {"delete removes only that key, missing keys are harmless",
       {SetI("a", 1), SetS("b", "x"), Del("a"), Del("never-set")},
       {{"a", {}, {}}, {"b", {}, "x"}},
       {"b"}},
      {"set after delete", {SetS("a", "old"), Del("a"), SetI("a", 3)}, {{"a", 3, {}}}, {"a"}},
      {"delete all, then new writes", {SetI("a", 1), SetS("b", "x"), DelAll(), SetI("c", 3)},
       {{"a", {}, {}}, {"b", {}, {}}, {"c", 3, {}}},
       {"c"}},
      {"keys are exact byte strings in byte order",
       {SetI("b", 1), SetI("a", 2), SetI("B", 3), SetI("a2", 4), SetI("", 5), SetI("a\0b"s, 6)},
       {{"a", 2, {}}, {"B", 3, {}}, {"", 5, {}}, {"a\0b"s, 6, {}}, {"A", {}, {}}},
       {"", "B", "a", "a\0b"s, "a2", "b"}},
      {"SQL-looking keys and values are plain text",
       {SetI(kSqlKey, 9), SetS("'; DELETE FROM prefs; --", "'); DROP TABLE prefs; --"), SetI("other", 1)},
       {{kSqlKey, 9, {}}, {"'; DELETE FROM prefs; --", {}, "'); DROP TABLE prefs; --"}, {"other", 1, {}}},
       {"'; DELETE FROM prefs; --", "other", kSqlKey}},
  };
  return cases;
}

void Apply(Preferences& p, const Op& op) {
  switch (op.kind) {
    case Op::SetInt: p.SetInt(op.key, op.i); break;
    case Op::SetString: p.SetString(op.key, op.s); break;
    case Op::Delete: p.DeleteKey(op.key); break;
    case Op::DeleteAll: p.DeleteAll(); break;
  }
}

void CheckReads(const Preferences& p, const TypedCase& c) {
  for (const Expect& e : c.expect) {
    SCOPED_TRACE("key '" + e.key + "'");
    // Both getters are called for each key, so a value must also be invisible to the getter of the
    // other type: after SetString("k", "42"), GetInt must give the default and not 42. HasKey is
    // what tells a stored int that equals the default from a missing one.
    EXPECT_EQ(p.GetInt(e.key, kIntDefault), e.asInt.value_or(kIntDefault));
    EXPECT_EQ(p.GetString(e.key, kStringDefault), e.asString.value_or(kStringDefault));
    EXPECT_EQ(p.HasKey(e.key), e.asInt.has_value() || e.asString.has_value());
  }
  EXPECT_EQ(p.Keys(), c.keys);
}

struct StoreKind {
  const char* name;
  // Opens a store in the given folder; the in-memory kind ignores it. If persistent is true, a
  // second call on the same folder must find what the first store wrote.
  std::function<std::unique_ptr<Preferences>(const fs::path&)> open;
  bool persistent;
};

// gtest finds this by name and uses it to print the parameter; otherwise it would show the raw
// bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class PrefsTypedTest : public ::testing::TestWithParam<StoreKind> {};

TEST_P(PrefsTypedTest, OperationsFollowTheTypedRules) {
  for (const TypedCase& c : TypedCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto store = GetParam().open(dir.path());
    ASSERT_NE(store, nullptr);
    for (const Op& op : c.ops) Apply(*store, op);
    CheckReads(*store, c);
    if (!GetParam().persistent) continue;
    // The first store has to be closed before the second opens, so that the second has nothing but
    // the files to read from. The same expectations then apply unchanged.
    store.reset();
    SCOPED_TRACE("after reopening");
    auto reopened = GetParam().open(dir.path());
    ASSERT_NE(reopened, nullptr);
    CheckReads(*reopened, c);
  }
}

TEST_P(PrefsTypedTest, DefaultArgumentsAreZeroAndEmpty) {
  TempDir dir;
  auto store = GetParam().open(dir.path());
  ASSERT_NE(store, nullptr);
  store->SetString("s", "text");
  store->SetInt("i", 3);
  // A key of the other type takes the same path as a missing one: the int getter gives 0 for
  // "text", the string getter gives "" for 3.
  EXPECT_EQ(store->GetInt("s"), 0);
  EXPECT_EQ(store->GetString("i"), "");
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetString("missing"), "");
}

// The last argument names the instances "Memory" and "Sqlite" in the test output. gtest accepts
// only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    PrefsStores, PrefsTypedTest,
    ::testing::Values(
        StoreKind{"Memory", [](const fs::path&) { return std::make_unique<MemoryPreferences>(); }, false},
        StoreKind{"Sqlite",
                  [](const fs::path& dir) -> std::unique_ptr<Preferences> { return SqlitePreferences::Open(dir); },
                  true}),
    [](const ::testing::TestParamInfo<StoreKind>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// The SQLite store's durability and its handling of bad files.

class PrefsSqliteTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::Clear(); }
  TempDir dir_;
};

TEST_F(PrefsSqliteTest, OpenCreatesMissingDataDirectory) {
  // None of the three folders exists yet, so Open has to create the whole chain and not just the
  // last one.
  fs::path nested = dir_.path() / "a" / "b" / "torvane";
  auto store = SqlitePreferences::Open(nested);
  ASSERT_NE(store, nullptr);
  store->SetInt("k", 1);
  EXPECT_TRUE(fs::is_regular_file(nested / SqlitePreferences::kFileName));
}

TEST_F(PrefsSqliteTest, WriteSurvivesSigkillRightAfterItReturns) {
  // The pipe tells the parent when the writes have returned. Killing the child at a guessed time
  // could strike before them, and the test would fail or pass by luck.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    auto store = SqlitePreferences::Open(dir_.path());
    if (store) {
      store->SetString("doomed", "gone");
      store->SetInt("coins", 1234);
      store->SetString("car", "Rally");
      store->DeleteKey("doomed");
    }
    char byte = store ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    // pause returns after a signal has been handled, hence the loop. The child must not leave by
    // itself, because a normal exit would close the store.
    for (;;) pause();  // killed here, with the store still open
  }
  // With the parent's write end closed, a child that dies early makes read return 0, which the
  // assertion reports, instead of leaving the parent waiting for a byte.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Checked only after the child has been killed and reaped, so that a failure here leaves no
  // process behind.
  ASSERT_EQ(byte, 'y') << "the child could not open the store";

  auto store = SqlitePreferences::Open(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 1234);
  EXPECT_EQ(store->GetString("car"), "Rally");
  EXPECT_FALSE(store->HasKey("doomed"));
}

TEST_F(PrefsSqliteTest, SaveCheckpointsIntoTheDatabaseFileAndWritesDoNot) {
  // What reaches prefs.sqlite3 itself is what survives losing the log to a power cut.
  auto mainFileHolds = [&](std::string_view key) {
    // Copies the main file alone, without its -wal, into another folder and opens that copy.
    // Whatever the copy shows has been moved out of the log. The view is declared after the folder
    // and so closes before the folder is deleted.
    TempDir copy;
    fs::copy_file(dir_.db(), copy.db());
    auto view = SqlitePreferences::Open(copy.path());
    return view && view->HasKey(key);
  };
  auto store = SqlitePreferences::Open(dir_.path());
  ASSERT_NE(store, nullptr);
  store->SetInt("first", 1);
  // This first Save puts the table and one row into the main file, so the copy taken next is a
  // working database that lacks nothing but the later write.
  store->Save();
  store->SetInt("coins", 50);
  EXPECT_FALSE(mainFileHolds("coins")) << "a plain write should not have run a checkpoint";
  store->Save();
  EXPECT_TRUE(mainFileHolds("coins"));
}

TEST_F(PrefsSqliteTest, SqlLookingKeysAreStoredVerbatim) {
  const std::vector<std::string> keys = {kSqlKey, "'; DELETE FROM prefs; --", "\"", "?1", "%s%n", "a' OR '1'='1"};
  {
    auto store = SqlitePreferences::Open(dir_.path());
    ASSERT_NE(store, nullptr);
    store->SetInt("survivor", 7);
    // Each key gets the next key as its value, and the last gets the first, so each string is
    // tried in both places. With six keys, keys[5] stores keys[0].
    for (size_t i = 0; i < keys.size(); ++i) store->SetString(keys[i], keys[(i + 1) % keys.size()]);
    // If this text became part of the statement, its condition would hold for all rows and empty
    // the table; as plain text it matches no key.
    store->DeleteKey("' OR 1=1; --");
  }
  std::vector<std::string> expected = keys;
  expected.push_back("survivor");
  // std::string compares by bytes, as SQLite does by default for text, so the sorted list can be
  // matched directly against ORDER BY key.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RawColumn(dir_.db(), "SELECT key FROM prefs ORDER BY key"), expected);
  auto store = SqlitePreferences::Open(dir_.path());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("survivor"), 7);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store->GetString(keys[i]), keys[(i + 1) % keys.size()]);
}

struct CorruptCase {
  const char* name;
  std::function<void(const TempDir&)> damage;
  bool ours = false;  // our own file with pages damaged: what is still readable comes back
};

// Builds at least 8192 bytes, so the file is longer than a database header and cannot pass for a
// file that is merely short.
std::string Garbage() {
  std::string g;
  while (g.size() < 8192) g += "this is not a database, just bytes; ";
  return g;
}

const std::vector<CorruptCase>& CorruptCases() {
  static const std::vector<CorruptCase> cases = {
      {"garbage bytes with a companion log",
       [](const TempDir& d) {
         WriteBytes(d.db(), Garbage());
         WriteBytes(fs::path(d.db()) += "-wal", "stale log bytes");
       }},
      {"some other program's database",
       [](const TempDir& d) { RawExec(d.db(), "CREATE TABLE scores(name, points);"); }},
      {"our id and version but the wrong columns",
       [](const TempDir& d) {
         // The id is the one the newer-version test uses as well, and the table has the right
         // name, so only a look at the columns can show that this file is not usable.
         RawExec(d.db(),
                 "PRAGMA application_id = 1414682192; PRAGMA user_version = 1;"
                 "CREATE TABLE prefs(k TEXT, v, extra);");
       }},
      {"damaged pages",
       [](const TempDir& d) {
         {
           auto store = SqlitePreferences::Open(d.path());
           ASSERT_NE(store, nullptr);
           for (int i = 0; i < 500; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = ReadBytes(d.db());
         ASSERT_GT(bytes.size(), 100u);
         // Bytes 16 and 17 of a SQLite file give the page size, high byte first: 4 and 0 make 4 *
         // 256 + 0 = 1024. The casts are needed because a plain char may be negative and would
         // spoil the result.
         const size_t page = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
         ASSERT_GT(bytes.size(), 3 * page);
         std::fill(bytes.begin() + page, bytes.begin() + 2 * page, '\xA5');  // the table's root page
         WriteBytes(d.db(), bytes);
       },
       true},
  };
  return cases;
}

TEST_F(PrefsSqliteTest, CorruptDatabaseIsSetAsideAndAFreshOneWorks) {
  for (const CorruptCase& c : CorruptCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Log::Clear();
    c.damage(dir);
    // Taken before Open, since afterwards a fresh database stands at this path and the damaged
    // bytes are found only under the new name.
    const std::string original = ReadBytes(dir.db());
    const fs::path wal = fs::path(dir.db()) += "-wal";
    const std::optional<std::string> originalWal =
        fs::exists(wal) ? std::optional(ReadBytes(wal)) : std::nullopt;

    auto store = SqlitePreferences::Open(dir.path());
    ASSERT_NE(store, nullptr);
    if (c.ours) {
      // The root page held a few rows; every other page is still readable.
      const auto keys = store->Keys();
      // Of the 500 keys written, more than 450 have to come back, because only the rows stored on
      // the overwritten page itself are gone.
      EXPECT_GT(keys.size(), 450u);
      for (const auto& k : keys) EXPECT_EQ(store->GetString(k), std::string(40, 'v')) << k;
    } else {
      EXPECT_TRUE(store->Keys().empty());
    }

    const auto aside = SetAsideDatabases(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), original) << "the damaged file must be kept as it was";
    if (originalWal) {
      // The log moves along under the matching name. SQLite looks for a log at the database's path
      // plus "-wal", so the two still form a pair after the move, and no stale log is left beside
      // the fresh file.
      EXPECT_EQ(ReadBytes(fs::path(aside[0]) += "-wal"), *originalWal);
    }

    const std::optional<LogLine> line = FindLogLine("moved it to");
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->level, LogLevel::Error);
    // The trailing space makes the check exact. The new path begins with the old one, so without
    // the space the line would pass even if it named only the file that was moved aside.
    EXPECT_NE(line->text.find(dir.db().string() + " "), std::string::npos) << line->text;
    EXPECT_NE(line->text.find(aside[0].string()), std::string::npos) << line->text;

    store->SetInt("coins", 5);
    store.reset();
    auto reopened = SqlitePreferences::Open(dir.path());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetInt("coins"), 5);
    EXPECT_EQ(SetAsideDatabases(dir.path()), aside) << "a healthy reopen must not set anything else aside";
  }
}

TEST_F(PrefsSqliteTest, SecondCorruptionInTheSameSecondDoesNotOverwriteTheFirst) {
  // The two texts differ only in their last word, so the contents show which file was kept. Both
  // opens normally fall within one second; if they led to the same name, the second move would
  // replace the first file.
  WriteBytes(dir_.db(), Garbage() + "first");
  ASSERT_NE(SqlitePreferences::Open(dir_.path()), nullptr);
  WriteBytes(dir_.db(), Garbage() + "second");
  ASSERT_NE(SqlitePreferences::Open(dir_.path()), nullptr);
  auto aside = SetAsideDatabases(dir_.path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
  // Which of the two names sorts first is not part of the promise, so the contents are put in a
  // fixed order before the comparison.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{Garbage() + "first", Garbage() + "second"}));
}

TEST_F(PrefsSqliteTest, DatabaseFromANewerVersionIsLeftUntouched) {
  // Same id but user_version 2 and an extra column: a sound file that this program does not
  // understand. Treating it as corrupt would take the progress away from the newer program, so
  // Open has to refuse it without changing a byte.
  RawExec(dir_.db(),
          "PRAGMA application_id = 1414682192; PRAGMA user_version = 2;"
          "CREATE TABLE prefs(key TEXT PRIMARY KEY, value, added_later);"
          "INSERT INTO prefs VALUES('coins', 10, 1);");
  const std::string before = ReadBytes(dir_.db());
  EXPECT_EQ(SqlitePreferences::Open(dir_.path()), nullptr);
  EXPECT_TRUE(Log::Contains("newer version"));
  EXPECT_EQ(ReadBytes(dir_.db()), before);
  // The final dot in the prefix skips the database itself and its -wal and -shm files, so only
  // copies or files moved aside would be found.
  EXPECT_TRUE(FilesStartingWith(dir_.path(), "prefs.sqlite3.").empty());
}

TEST_F(PrefsSqliteTest, UnopenableLocationGivesNullAndAnError) {
  struct Case {
    const char* name;
    // Puts the obstacle in place and returns the path to hand to Open, which is not the same in
    // both cases.
    std::function<fs::path(const TempDir&)> prepare;
  };
  const Case cases[] = {
      {"data directory is a file",
       [](const TempDir& d) {
         WriteBytes(d.path() / "file", "x");
         return d.path() / "file";
       }},
      {"database path is a directory",
       [](const TempDir& d) {
         fs::create_directory(d.db());
         return d.path();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Log::Clear();
    fs::path dataDir = c.prepare(dir);
    EXPECT_EQ(SqlitePreferences::Open(dataDir), nullptr);
    ASSERT_FALSE(Log::Lines().empty());
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
    EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.sqlite3.").empty());
  }
}

TEST_F(PrefsSqliteTest, StoredValueOfAnUnusableTypeIsIgnoredButKept) {
  // Opened and closed at once, just to create the file and its table for the raw insert.
  ASSERT_NE(SqlitePreferences::Open(dir_.path()), nullptr);
  // 1099511627776 is 2 to the power of 40, while an int32_t ends at 2147483647. Cutting it down
  // would give a wrong number, so the key must read as absent and the row must stay as it is.
  RawExec(dir_.db(), "INSERT INTO prefs VALUES('huge', 1099511627776), ('ok', 5);");
  {
    auto store = SqlitePreferences::Open(dir_.path());
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("huge"));
    EXPECT_EQ(store->GetInt("huge", 3), 3);
    EXPECT_EQ(store->GetInt("ok"), 5);
    EXPECT_TRUE(Log::Contains("'huge'"));
  }
  // Read only after the store has closed, which shows that neither loading nor closing rewrote or
  // removed the row.
  EXPECT_EQ(RawColumn(dir_.db(), "SELECT value FROM prefs WHERE key = 'huge'"),
            std::vector<std::string>{"1099511627776"});
}

// A database file gone while its log or its backup stays is lost progress, not a new player.
TEST_F(PrefsSqliteTest, AMissingDatabaseComesBackFromItsLogOrItsBackup) {
  struct Case {
    const char* what;
    bool saved;    // a Save left a backup with everything
    bool killed;   // the writer was killed, leaving its writes in the log
  };
  const Case cases[] = {{"the log is left", false, true}, {"the backup is left", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child's log lines are kept off stderr, where they would mix with the output of the
      // test runner.
      Log::SetEchoToStderr(false);
      auto store = SqlitePreferences::Open(dir.path());
      if (!store) _exit(2);
      store->SetInt("CoinBalance", 6000);
      store->SetString("LastRewardTime", "2026-12-24T10:00:00");
      if (c.saved) store->Save();
      if (c.killed) _exit(0);  // the log stays as the writes left it
      store.reset();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path wal = fs::path(dir.db()) += "-wal";
    // Confirms the setup: a process that just exits leaves the log behind, while a clean close
    // removes it. In the second case the backup is then the only source.
    ASSERT_EQ(fs::exists(wal), c.killed);
    const std::string log = c.killed ? ReadBytes(wal) : std::string();
    fs::remove(dir.db());

    Log::Clear();
    auto store = SqlitePreferences::Open(dir.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("CoinBalance"), 6000);
    EXPECT_EQ(store->GetString("LastRewardTime"), "2026-12-24T10:00:00");
    EXPECT_TRUE(store->Repaired());
    EXPECT_TRUE(Log::Contains("the file is missing"));
    if (c.killed) {
      // SetAsideDatabases would drop names that end in -wal, so the plain listing is used here:
      // the log is the one thing moved aside, as the database itself was missing.
      const auto kept = FilesStartingWith(dir.path(), "prefs.sqlite3.corrupt-");
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(ReadBytes(kept[0]), log) << "the log is kept as it was";
    }
  }
}

// A full disk is simulated with a file-size limit in a child process, so the
// limit cannot disturb the test runner itself.
TEST_F(PrefsSqliteTest, RefusedWritesStayInMemoryAndAreWrittenWhenTheDiskRecovers) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    std::string failures;
    auto check = [&](bool ok, const char* what) {
      if (!ok) failures += std::string(what) + "\n";
    };
    // Without this the first write over the limit would kill the child by signal instead of
    // failing with an error the store can handle.
    signal(SIGXFSZ, SIG_IGN);
    Log::SetEchoToStderr(false);
    Log::Clear();
    {
      auto store = SqlitePreferences::Open(dir_.path());
      check(store != nullptr, "open");
      if (store) {
        store->SetInt("before", 1);
        store->Save();
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit is lowered; the hard limit is remembered because an ordinary process
        // may raise the soft one again up to that value.
        const rlim_t hard = lim.rlim_max;
        lim.rlim_cur = 0;  // no file may grow: the log cannot take another frame
        setrlimit(RLIMIT_FSIZE, &lim);

        const std::string big(64 * 1024, 'b');
        // The three refused changes are of different kinds, a long string, an int and a delete, so
        // the backlog has to remember removals as well as values.
        store->SetString("big", big);
        store->SetInt("second", 2);
        store->DeleteKey("before");
        check(store->GetString("big") == big && store->GetInt("second") == 2 && !store->HasKey("before"),
              "values kept in memory while the disk refuses them");
        check(store->HasUnwrittenChanges(), "refused changes are known to be unsaved");
        store->Save();
        size_t errors = 0;
        for (const auto& l : Log::Lines()) errors += l.level == LogLevel::Error;
        check(Log::Contains("could not write"), "an error names the failed write");
        // Three writes and one Save fail, but the log may hold just two errors: one when the
        // outage begins and one for the Save, so a long outage does not flood it.
        check(errors == 2, "one error for the outage and one for the failed Save");

        lim.rlim_cur = hard;
        setrlimit(RLIMIT_FSIZE, &lim);
        // Raising the limit alone stores nothing; it is this next write that carries the backlog
        // with it. No Save follows, so the checks after reopening depend on it.
        store->SetInt("third", 3);
        check(!store->HasUnwrittenChanges(), "the next write after recovery stores the backlog");
        check(Log::Contains("writable again"), "recovery is logged");
      }
    }
    auto reopened = SqlitePreferences::Open(dir_.path());
    check(reopened != nullptr, "reopen");
    if (reopened) {
      check(reopened->GetString("big").size() == 64 * 1024, "big string stored after recovery");
      check(reopened->GetInt("second") == 2, "int stored after recovery");
      check(reopened->GetInt("third") == 3, "write after recovery stored");
      check(!reopened->HasKey("before"), "delete stored after recovery");
    }
    // With no failures this writes zero bytes, which returns 0 and not an error, and the parent
    // reads an empty string.
    if (write(report[1], failures.data(), failures.size()) < 0) _exit(3);
    _exit(0);
  }
  close(report[1]);
  std::string failures;
  char buf[256];
  // Reads until the child's end is closed, and only then waits for the child. The other way round,
  // a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) failures.append(buf, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  EXPECT_EQ(failures, "");
}

// ---------------------------------------------------------------------------
// The static facade.

/// Records which operation reached it, to catch a facade call wired to the wrong one.
class RecordingPreferences final : public Preferences {
 public:
  // The facade test compares this list as a whole, so order and arguments count too. The overrides
  // below are the hooks behind the public calls of Preferences; a default left out by the caller
  // arrives here filled in, as in "GetInt a 0".
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  int32_t DoGetInt(std::string_view k, int32_t d) const override {
    Note("GetInt " + std::string(k) + " " + std::to_string(d));
    // This and the other fixed results differ from the defaults passed in, so a facade that
    // returned its default instead of the store's answer would be noticed.
    return 11;
  }
  void DoSetInt(std::string_view k, int32_t v) override { Note("SetInt " + std::string(k) + " " + std::to_string(v)); }
  std::string DoGetString(std::string_view k, std::string_view d) const override {
    Note("GetString " + std::string(k) + " " + std::string(d));
    return "s";
  }
  void DoSetString(std::string_view k, std::string_view v) override {
    Note("SetString " + std::string(k) + " " + std::string(v));
  }
  bool DoHasKey(std::string_view k) const override {
    Note("HasKey " + std::string(k));
    return true;
  }
  void DoDeleteKey(std::string_view k) override { Note("DeleteKey " + std::string(k)); }
  void DoDeleteAll() override { Note("DeleteAll"); }
  void DoSave() override { Note("Save"); }
  std::vector<std::string> DoKeys() const override {
    Note("Keys");
    return {"k"};
  }
  void Note(std::string call) const { calls_.push_back(std::move(call)); }

  // Mutable because the reading hooks are const and still have to be recorded.
  mutable std::vector<std::string> calls_;
};

class PrefsPlayerPrefsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The order matters. A test may have bound a store that was its own local and is gone by now,
    // so the binding is replaced first, and DeleteAll then empties the store that remains bound
    // for the next test.
    torvane::test_support::TestRun::Current().Reinstall();
    PlayerPrefs::DeleteAll();
  }
};

TEST_F(PrefsPlayerPrefsTest, EveryCallReachesTheBoundStore) {
  RecordingPreferences rec;
  PlayerPrefs::Bind(&rec);
  EXPECT_EQ(PlayerPrefs::Bound(), &rec);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 11);
  PlayerPrefs::GetInt("a", 4);
  PlayerPrefs::SetInt("b", 2);
  EXPECT_EQ(PlayerPrefs::GetString("c"), "s");
  PlayerPrefs::GetString("c", "d");
  PlayerPrefs::SetString("e", "f");
  EXPECT_TRUE(PlayerPrefs::HasKey("g"));
  PlayerPrefs::DeleteKey("h");
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  EXPECT_EQ(PlayerPrefs::Keys(), std::vector<std::string>{"k"});
  EXPECT_EQ(rec.calls(), (std::vector<std::string>{"GetInt a 0", "GetInt a 4", "SetInt b 2", "GetString c ",
                                                 "GetString c d", "SetString e f", "HasKey g", "DeleteKey h",
                                                 "DeleteAll", "Save", "Keys"}));
}

TEST_F(PrefsPlayerPrefsTest, WithoutABoundStoreEveryCallIsAnErrorNamingTheStoreNotASilentStandIn) {
  // While this object lives it is the current run, and nothing has been bound in it, as the next
  // check confirms.
  engine::RunContext bare;  // a run that nobody gave a store
  ASSERT_EQ(PlayerPrefs::Bound(), nullptr);
  // Written out instead of EXPECT_THROW because the message is examined too: it has to name the
  // service that is missing.
  try {
    PlayerPrefs::SetInt("coins", 3);
    FAIL() << "an unbound store took a write";
  } catch (const engine::MissingService& e) {
    EXPECT_NE(std::string(e.what()).find("Preferences"), std::string::npos) << e.what();
  }
  EXPECT_THROW(PlayerPrefs::GetInt("coins"), engine::MissingService);
}

TEST_F(PrefsPlayerPrefsTest, EachRunReachesOnlyItsOwnStore) {
  PlayerPrefs::SetInt("coins", 3);
  {
    // The inner run hides the outer one until the block ends. The same key is written there with
    // another type, so any leak between the two stores would change the int read at the end.
    engine::RunContext next;
    MemoryPreferences other;
    PlayerPrefs::Bind(&other);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    PlayerPrefs::SetString("coins", "other");
  }
  EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
}

// ---------------------------------------------------------------------------
// Data directory.

class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied at once, because the pointer from getenv may become invalid as soon
    // as the variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    // An unset variable is removed again rather than set to an empty string, since the two are
    // different states to code that reads it.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly over a value set in between.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsDataDirTest, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", "/xdg/data", "/xdg/data/torvane"},
      {"XDG_DATA_HOME empty", "", "/home/racer/.local/share/torvane"},
      {"XDG_DATA_HOME unset", std::nullopt, "/home/racer/.local/share/torvane"},
      {"XDG_DATA_HOME relative is invalid", "relative/dir", "/home/racer/.local/share/torvane"},
  };
  // HOME is fixed for the whole test, so the expected fallback paths do not depend on the account
  // that runs it.
  EnvVar home("HOME", "/home/racer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew in each round and restored at its end, so no case sees the value of the one before.
    // The relative path falls back to HOME because the XDG rules tell programs to ignore paths
    // that are not absolute.
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(DefaultDataDir(), c.expected);
  }
}

}  // namespace
}  // namespace torvane::engine
